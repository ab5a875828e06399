/*
 * Runs a scan on a worker thread while a modal, frameless notice with a cancel button stays open.
 * The worker hands each page, and last the notice's Finish, to the notice's thread as queued
 * calls, so pages are delivered in order before the notice may close. The cancel button only sets
 * CancelRequested, a flag the scanner is given to watch.
 */
#include "impdoc/windows/scan_notice.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <thread>

#include "impdoc/scan_pages.h"
#include "platform/ui/prompts.h"

TImpDocScanForm::TImpDocScanForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("正在进行扫描……"), this);
    QFont font = text->font();
    font.setBold(true);
    font.setPointSize(14);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    Cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    // One press is enough: the button is disabled once the flag is set.
    connect(Cancel_, &QPushButton::clicked, this, [this] {
        CancelRequested = true;
        Cancel_->setEnabled(false);
    });
    setFixedSize(320, 120);
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void TImpDocScanForm::Finish() {
    MayClose_ = true;
    accept();
}

// Until Finish runs, closing and Escape are refused, so the notice cannot vanish while the worker
// still refers to it.
void TImpDocScanForm::closeEvent(QCloseEvent* e) {
    if (MayClose_)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void TImpDocScanForm::reject() {
    if (MayClose_)
        QDialog::reject();
}

TScanOutcome ScanWithNotice(QWidget* parent, const TScanSettings& settings,
                            const std::function<void(const QImage&)>& page) {
    // Failures before the worker starts are reported and return without showing the notice.
    std::unique_ptr<TScanner> scanner;
    try {
        scanner = std::make_unique<TScanner>();
    } catch (const EScannerError&) {
        ShowError(kScannerFailedText);
        return {TScanOutcome::Failed, 0, QString()};
    }
    if (!scanner->LibraryLoaded() || scanner->Devices().isEmpty()) {
        ShowError(kNoScannerText);
        return {TScanOutcome::NoDevice, 0, QString()};
    }
    TImpDocScanForm notice(parent);
    TScanOutcome outcome;
    QObject* receiver = &notice;
    std::thread worker([&] {
        outcome = scanner->Acquire(
            settings,
            [&](const QImage& image) {
                QMetaObject::invokeMethod(
                    receiver, [&page, image] { page(image); }, Qt::QueuedConnection);
                return true;
            },
            &notice.CancelRequested);
        QMetaObject::invokeMethod(
            &notice, [&notice] { notice.Finish(); }, Qt::QueuedConnection);
    });
    // exec runs the event loop that carries out the queued page calls. It returns only after
    // Finish, which the worker queues after Acquire has returned, so the join below waits only for
    // the thread's own end.
    notice.exec();
    worker.join();
    switch (outcome.Kind) {
        case TScanOutcome::NoLibrary:
        case TScanOutcome::NoDevice:
            ShowError(kNoScannerText);
            break;
        case TScanOutcome::Failed:
            ShowError(kScannerFailedText);
            break;
        default:
            break;
    }
    return outcome;
}
