// Reads a form design. The first byte chooses how the rest is handed over: as it is, after
// the binary signature "TPF0", or after the "object " that starts a text design, so that both
// readers are reached without the fuzzer having to find the signatures first.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "platform/designs/component_tree.h"

namespace {

// Walks what was read, as the code that builds widgets from it does. The sum only keeps the
// reads from being optimised away; it wraps around (read values may be any 64-bit number).
quint64 Visit(const QList<TComponentNode>& nodes) {
    quint64 n = 0;
    for (const TComponentNode& node : nodes) {
        n += node.ClassName.size() + node.Name.size() + node.Properties.size();
        for (const TProperty& p : node.Properties)
            n += quint64(p.Value.ToInt()) + p.Value.ToText().size() + p.Value.ToBool();
        n +=
            quint64(node.Int(QStringLiteral("Left"))) + node.Text(QStringLiteral("Caption")).size();
        n += Visit(node.Children);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const kPrefixes[] = {"", "TPF0", "object "};
    QByteArray stream(kPrefixes[data[0] % 3]);
    stream.append(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const TFormReadResult result = ReadFormStream(stream);
    if (!result.Ok() && (result.ErrorOffset < 0 || result.ErrorOffset > stream.size()))
        __builtin_trap();  // a damaged stream names a place inside it
    volatile quint64 sink = Visit(result.Roots);
    (void)sink;
    return 0;
}
