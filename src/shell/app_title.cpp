/*
 * Joins fixed parts into one title: a name, then a bracketed caption.
 */
#include "shell/app_title.h"

QString ApplicationTitle() {
    return QStringLiteral("Lumara03") + QStringLiteral("[") + QStringLiteral("电子报件") +
           QStringLiteral("平台]");
}
