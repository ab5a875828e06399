/*
 * Turns one streamed property value into a whole number, text or Boolean, and looks up a
 * component's properties by name for callers that want a typed result with a fallback. Find scans
 * the node's property list. Int, Text and Bool each go through Find and then the value's own
 * converter, and give the default when the property is absent or its kind does not fit.
 */
#include "platform/designs/component_tree.h"

#include <QLocale>
#include <cmath>

qint64 TPropValue::ToInt(qint64 def) const {
    switch (Kind) {
        case TValueKind::Integer:
            return Int;
        case TValueKind::Float:
            // Only a whole number in the range of qint64 is one; the bounds are exact doubles.
            if (std::isfinite(Float) && Float == std::trunc(Float) &&
                Float >= -9.2233720368547758e18 && Float < 9.2233720368547758e18)
                return static_cast<qint64>(Float);
            return def;
        case TValueKind::String:
        case TValueKind::Identifier: {
            bool ok = false;
            const qint64 n = Text.trimmed().toLongLong(&ok);
            return ok ? n : def;
        }
        default:
            return def;
    }
}

QString TPropValue::ToText() const {
    switch (Kind) {
        case TValueKind::String:
        case TValueKind::Identifier:
            return Text;
        case TValueKind::Integer:
            return QString::number(Int);
        case TValueKind::Float:
            // The shortest form that reads back to the same double, so 0.1 prints as "0.1" rather
            // than with trailing digits.
            return QString::number(Float, 'g', QLocale::FloatingPointShortest);
        default:
            return QString();
    }
}

// Only identifiers count, so a quoted string 'True' gives def. The match ignores case, so true and
// TRUE both read as true.
bool TPropValue::ToBool(bool def) const {
    if (Kind != TValueKind::Identifier)
        return def;
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

// The pointer points into Properties and is valid only while that list is unchanged.
const TPropValue* TComponentNode::Find(const QString& property) const {
    // A name given twice takes its last value, as it would when the stream is applied in order.
    for (qsizetype i = Properties.size() - 1; i >= 0; --i) {
        if (Properties[i].Name.compare(property, Qt::CaseInsensitive) == 0)
            return &Properties[i].Value;
    }
    return nullptr;
}

qint64 TComponentNode::Int(const QString& property, qint64 def) const {
    const TPropValue* v = Find(property);
    return v ? v->ToInt(def) : def;
}

QString TComponentNode::Text(const QString& property, const QString& def) const {
    const TPropValue* v = Find(property);
    if (!v)
        return def;
    // Kinds that ToText turns into an empty string (Null, Set, List, Collection, Binary) give def
    // here instead.
    switch (v->Kind) {
        case TValueKind::String:
        case TValueKind::Identifier:
        case TValueKind::Integer:
        case TValueKind::Float:
            return v->ToText();
        default:
            return def;
    }
}

bool TComponentNode::Bool(const QString& property, bool def) const {
    const TPropValue* v = Find(property);
    return v ? v->ToBool(def) : def;
}
