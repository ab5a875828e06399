/*
 * Holds one process-wide set of format settings, built from fixed values on first use and changed
 * in place by ApplyEngineDateSettings. Every formatter therefore sees a change from its next call
 * on.
 */
#include "platform/formats/format_settings.h"

TFormatSettings SystemFormatSettings() {
    TFormatSettings s;
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("yyyy/M/d");
    s.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    s.ShortTimeFormat = QStringLiteral("H:mm");
    s.LongTimeFormat = QStringLiteral("H:mm:ss");
    s.TimeAMString = QStringLiteral("上午");
    s.TimePMString = QStringLiteral("下午");
    for (int m = 1; m <= 12; ++m)
        s.ShortMonthNames << QStringLiteral("%1月").arg(m);
    s.LongMonthNames =
        QStringLiteral("一月,二月,三月,四月,五月,六月,七月,八月,九月,十月,十一月,十二月")
            .split(u',');
    // Day lists start with Sunday, the index that dayOfWeek() % 7 gives it.
    s.ShortDayNames = QStringLiteral("周日,周一,周二,周三,周四,周五,周六").split(u',');
    s.LongDayNames = QStringLiteral("星期日,星期一,星期二,星期三,星期四,星期五,星期六").split(u',');
    s.CurrencyString = QStringLiteral("¥");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 2;
    s.CurrencyDecimals = 2;
    s.ThousandSeparator = u',';
    s.DecimalSeparator = u'.';
    return s;
}

TFormatSettings& FormatSettings() {
    // Built once, on the first call; the returned reference is writable.
    static TFormatSettings settings = SystemFormatSettings();
    return settings;
}

// Changes only the date and time fields, to dash-separated dates and two-digit 24-hour times; the
// other settings stay as they are.
void ApplyEngineDateSettings() {
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = u'-';
    s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    s.LongDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    s.TimeSeparator = u':';
    s.ShortTimeFormat = QStringLiteral("HH:mm:ss");
    s.LongTimeFormat = QStringLiteral("HH:mm:ss");
}
