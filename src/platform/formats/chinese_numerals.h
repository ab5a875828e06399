#pragma once

#include <QDate>
#include <QString>

// An amount of money in Chinese capital numerals, as on a cheque: 1234.5 gives
// 壹仟贰佰叁拾肆元伍角; 0 gives the empty text. Amounts of a trillion yuan or more are
// beyond the units and are written as plain numbers with two decimals.
QString MoneyCapitals(double x);

// A number in Chinese capital numerals: 10010.5 gives 壹万零壹拾点伍. A magnitude of 1e15
// or more is written as a plain number.
QString NumberCapitals(double x);

// A date in Chinese numerals: 2008-10-20 gives 二○○八年十月二十日.
QString ChineseDate(const QDate& date);
