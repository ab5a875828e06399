# Timing helpers of the whole-process benchmarks: seconds CMD... runs CMD and prints how long it
# took; median N... prints the median of the numbers.
seconds() {
  local s; s=$(date +%s.%N); "$@" > /dev/null
  python3 -c "import sys; print(float(sys.argv[2]) - float(sys.argv[1]))" "$s" "$(date +%s.%N)"
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
