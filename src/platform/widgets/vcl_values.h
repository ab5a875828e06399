#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

struct TComponentNode;

// Colour of a design value: a TColor number (0x00BBGGRR, or a system colour 0xFF0000nn /
// 0x800000nn) or a name such as clBtnFace or clWindow.
QColor VclColor(qint64 value);
QColor VclColorByName(const QString& name, bool* ok = nullptr);
// The colour of a component's property, as number or name; invalid when absent.
QColor ColorOf(const TComponentNode& node, const QString& property);

// The font of a component: Font.Name, Font.Height (pixels when negative) or Font.Size
// (points), Font.Style, Font.Color; `base` for what is not given.
QFont FontOf(const TComponentNode& node, const QFont& base, QColor* color = nullptr);

// taLeftJustify, taRightJustify, taCenter.
Qt::Alignment AlignmentOf(const QString& vclAlignment);

// A VCL edit mask ("!9999-99-99;1;_") as a Qt input mask ("0000-00-00;_").
QString QtInputMask(const QString& vclMask);
