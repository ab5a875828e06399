// filora-cli pack, unpack and verify: the packaging of the main window's F5 and F6 commands,
// with the questions answered by the command line.

#include <QDir>
#include <QFileInfo>

#include "cli/cli.h"
#include "packaging/packager.h"

namespace {

// Paths are printed with the platform's own separators, for example backslashes on Windows.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Splits the arguments into positional ones and the flags given; false on an unknown flag.
bool SplitArgs(const QStringList& args, const QStringList& known, QStringList& positional,
               QStringList& flags, QTextStream& err) {
    // Anything starting with "--" counts as a flag and must be one of known; repeated flags are
    // kept, and everything else, including "-x", is positional.
    for (const QString& a : args) {
        if (a.startsWith(QStringLiteral("--"))) {
            if (!known.contains(a)) {
                err << "不认识的选项：" << a << "\n";
                return false;
            }
            flags << a;
        } else {
            positional << a;
        }
    }
    return true;
}

}  // namespace

int RunPack(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList positional, flags;
    if (!SplitArgs(args, {QStringLiteral("--overwrite")}, positional, flags, err) ||
        positional.isEmpty() || positional.size() > 2) {
        err << "用法：filora-cli pack REPORT.mdb [PACKAGE.zip] [--overwrite]\n";
        return 2;
    }
    // Relative paths are resolved against the current directory before they reach the packager.
    const QString report = QFileInfo(positional[0]).absoluteFilePath();
    // Without a package name the package is named after the report file, as with AutoName.
    const QString package = TPackager::PackageFileName(
        QFileInfo(positional.size() > 1 ? positional[1] : report).absoluteFilePath());
    // An existing package is left alone unless --overwrite is given; this is checked before any
    // packing starts.
    if (QFileInfo::exists(package) && !flags.contains(QStringLiteral("--overwrite"))) {
        err << "文件" << Native(package) << "已经存在（用 --overwrite 覆盖）\n";
        return 1;
    }
    TPackager packager;
    const TPackResult result = packager.PackReport(report, package, false);
    if (!result.Ok) {
        err << "数据打包失败：" << result.Error << "\n";
        return 1;
    }
    // The path printed is the one the packager reports, not the one computed above.
    out << Native(result.Package) << "\n";
    return 0;
}

int RunUnpack(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList positional, flags;
    const QString usage = QStringLiteral(
        "用法：filora-cli unpack PACKAGE.zip [--overwrite|--skip] [--allow-large]\n");
    if (!SplitArgs(args,
                   {QStringLiteral("--overwrite"), QStringLiteral("--skip"),
                    QStringLiteral("--allow-large")},
                   positional, flags, err) ||
        positional.size() != 1) {
        err << usage;
        return 2;
    }
    const bool overwrite = flags.contains(QStringLiteral("--overwrite"));
    const bool skip = flags.contains(QStringLiteral("--skip"));
    const bool allowLarge = flags.contains(QStringLiteral("--allow-large"));
    // The two answers to an existing file contradict each other, so giving both is a usage error.
    if (overwrite && skip) {
        err << usage;
        return 2;
    }
    TPackager packager;
    const TUnpackResult result = packager.UnpackPackage(
        QFileInfo(positional[0]).absoluteFilePath(),
        [&](const QString&) {
            return overwrite ? TOverwriteAnswer::Overwrite
                   : skip    ? TOverwriteAnswer::Skip
                             : TOverwriteAnswer::Stop;
        },
        [&](qint64) { return allowLarge; });
    switch (result.Kind) {
        case TUnpackResult::Done:
            break;
        case TUnpackResult::Stopped:
            // After a Stop, the files in Skipped are reported as already existing, followed by the
            // hint about the two flags.
            for (const QString& path : result.Skipped)
                err << "文件" << Native(path) << "已经存在\n";
            err << "没有解开任何文件（用 --overwrite 覆盖或 --skip 保留已有文件）\n";
            return 1;
        case TUnpackResult::Cancelled:
            err << result.Error << "（确认无误后用 --allow-large 解开）\n";
            return 1;
        // Any other result kind prints the packager's error text.
        default:
            err << result.Error << "\n";
            return 1;
    }
    for (const QString& path : result.Written)
        out << Native(path) << "\n";
    for (const QString& path : result.Skipped)
        out << "保留 " << Native(path) << "\n";
    return 0;
}

int RunVerify(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Exactly one argument, and it must not be a flag.
    if (args.size() != 1 || args[0].startsWith(QStringLiteral("--"))) {
        err << "用法：filora-cli verify PACKAGE.zip\n";
        return 2;
    }
    // An empty reason means the package passed; any other text is printed in place of "ok" and
    // gives exit code 1.
    const QString reason = TPackager::CheckPackage(QFileInfo(args[0]).absoluteFilePath(), true);
    out << (reason.isEmpty() ? QStringLiteral("ok") : reason) << "\n";
    return reason.isEmpty() ? 0 : 1;
}
