#!/usr/bin/env bash
# Upload of one large package to a vsftpd on loopback: filora-cli upload against curl -T of the
# same file in the same run. Usage: bench/bench_upload.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
mb=${2:-300}
cli=$(realpath "$build/bin/filora-cli")
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/root/pub"
chmod 555 "$work/root"
chmod 777 "$work/root/pub"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$port
background=NO
run_as_launching_user=YES
seccomp_sandbox=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$work/root
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
local_enable=NO
xferlog_enable=NO
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" &
server=$!
sleep 0.5
head -c "${mb}M" /dev/urandom > "$work/package.zip"

. "$(dirname "$0")/lib_timing.sh"
# Alternating runs, so that neither side profits from the other's cache; the median of each.
ours=() theirs=()
for run in 1 2 3 4 5; do
  ours+=("$(seconds "$cli" upload "$work/package.zip" --server "ftp://127.0.0.1:$port/pub/ours$run")")
  theirs+=("$(seconds curl -s -u anonymous: -T "$work/package.zip" \
    "ftp://127.0.0.1:$port/pub/curl$run/" --ftp-create-dirs)")
done
cmp "$work/package.zip" "$work/root/pub/ours5/package.zip"
o=$(median "${ours[@]}")
t=$(median "${theirs[@]}")
printf 'upload of %d MB (median of 5): filora-cli %.2f s, curl -T %.2f s, ratio %.2f\n' "$mb" "$o" \
  "$t" "$(python3 -c "import sys; print(float(sys.argv[1]) / float(sys.argv[2]))" "$o" "$t")"
