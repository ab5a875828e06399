#pragma once

#include <QChar>

// Follows the quoted literals of a format, which hold no format characters.
struct TQuotedLiterals {
    QChar Quote;
    // True when c opens, closes or stands inside a quoted literal.
    bool Skip(QChar c) {
        if (!Quote.isNull()) {
            if (c == Quote)
                Quote = QChar();
            return true;
        }
        if (c == u'\'' || c == u'"') {
            Quote = c;
            return true;
        }
        return false;
    }
};
