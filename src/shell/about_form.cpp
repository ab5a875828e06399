/*
 * Builds the borderless about box: a fixed 460×270 dialog of labels at fixed places, painted over
 * a gradient. The operating-system line comes from QSysInfo and the memory figure from
 * /proc/meminfo, each read once when the box is made. Every label lets mouse presses through, so a
 * press anywhere, or any key, reaches the dialog and accepts it.
 */
#include "shell/about_form.h"

#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSysInfo>

namespace {

// Makes a child label at a fixed geometry, in the dark caption colour with no background, so the
// dialog's gradient shows through. A pointSize of 0 keeps the inherited size.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h,
                  int pointSize = 0, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    label->setStyleSheet(QStringLiteral("color: #1d2f4a; background: transparent;"));
    QFont f = label->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    label->setFont(f);
    // A press on a label closes the box as a press on the picture does.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// Gives the readable product name followed by "(kernel-type kernel-version)".
QString OsVersionText() {
    const QString name = QSysInfo::prettyProductName();
    return QStringLiteral("%1 (%2 %3)")
        .arg(name, QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString MemoryText(qint64 kilobytes) {
    // The English locale fixes a comma as separator whatever the system locale: 16318504 gives
    // "16,318,504 KB".
    return QLocale(QLocale::English).toString(kilobytes) + QStringLiteral(" KB");
}

qint64 PhysicalMemoryKB() {
    QFile f(QStringLiteral("/proc/meminfo"));
    // The file reports no size: it is read whole rather than to its apparent end.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The line reads like "MemTotal:   16318504 kB". simplified() collapses the spaces, so the
        // number is the second part after splitting on one space.
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            return parts.size() >= 2 ? parts[1].toLongLong() : 0;
        }
    }
    return 0;
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(460, 270);
    MakeLabel(this, QStringLiteral("电子报件平台"), 28, 24, 400, 40, 20, true);
    MakeLabel(this, QStringLiteral("版本 %1").arg(QStringLiteral("0.1.0")), 30, 66, 300, 20);
    MakeLabel(this,
              QStringLiteral("本软件受著作权法保护。未经许可，不得复制、修改或发行本软件的全部或"
                             "部分内容。"),
              30, 96, 400, 40)
        ->setWordWrap(true);
    MakeLabel(this, QStringLiteral("操作系统："), 30, 160, 80, 18)
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    OsLabel_ = MakeLabel(this, OsVersionText(), 110, 160, 330, 36);
    OsLabel_->setWordWrap(true);
    OsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeLabel(this, QStringLiteral("物理内存："), 30, 200, 80, 20);
    MemoryLabel_ = MakeLabel(this, MemoryText(PhysicalMemoryKB()), 110, 200, 330, 20);
    MakeLabel(this, QStringLiteral("单击任意处关闭"), 30, 236, 200, 18, 8);
    // Centred on the frame of the parent's top-level window; with no parent the window system
    // places it.
    if (parent) {
        const QRect r = parent->window()->frameGeometry();
        move(r.center() - rect().center());
    }
}

// Draws a diagonal gradient, a border inset by one pixel so its right and bottom edges stay
// inside, and a 2-pixel rule under the version line.
void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xe9, 0xf1, 0xfb));
    g.setColorAt(1, QColor(0xc4, 0xd6, 0xee));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x5a, 0x7d, 0xb0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(28, 88, width() - 56, 2), QColor(0x5a, 0x7d, 0xb0));
}

void TAboutForm::mousePressEvent(QMouseEvent*) {
    accept();
}

void TAboutForm::keyPressEvent(QKeyEvent*) {
    accept();
}
