#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The kinds of message box the program shows.
enum class TPromptKind { Information, Warning, Error, Confirmation, Plain };

// Buttons of a question, and the answer.
enum class TPromptButtons { Ok, OkCancel, YesNo, YesCancel, YesNoCancel };
enum class TPromptAnswer { Ok, Cancel, Yes, No };

// Every message box, question, input box and file dialog of the program goes through one
// prompt service, so that the logic runs the same in the windows, in filora-cli and in tests.
class TPrompts {
  public:
    virtual ~TPrompts() = default;

    virtual void Message(TPromptKind kind, const QString& text,
                         const QString& caption = QString()) = 0;
    virtual TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons,
                              const QString& caption = QString()) = 0;
    // Returns false when cancelled.
    virtual bool Input(const QString& caption, const QString& label, QString& value) = 0;
    // Empty when cancelled. Filter as Qt writes it: "数据库文件 (*.mdb)".
    virtual QString OpenFile(const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    // Several files at once; empty when cancelled.
    virtual QStringList OpenFiles(const QString& caption, const QString& folder,
                                  const QString& filter) {
        const QString one = OpenFile(caption, folder, filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    // A name typed without an extension gets defaultSuffix (when given) before the dialog
    // looks at it, so that a name that is also a folder's does not open the folder.
    virtual QString SaveFile(const QString& caption, const QString& fileName, const QString& filter,
                             const QString& defaultSuffix = QString()) = 0;
    virtual QString ChooseFolder(const QString& caption, const QString& folder) = 0;
    // Long work begins (on) or ends (off): the windows show the wait cursor meanwhile.
    virtual void Busy(bool on) { Q_UNUSED(on); }
};

// The service in use: the default one until another is set.
TPrompts& Prompts();
// Replaces the service (tests, filora-cli); null puts the default back. Returns the previous
// one to put back.
std::unique_ptr<TPrompts> SetPrompts(std::unique_ptr<TPrompts> prompts);
// What makes the default service. Without one, messages go to the error output and every
// question is answered as cancelled; the windows install their dialogs (UseWidgetPrompts).
using TPromptsMaker = std::function<std::unique_ptr<TPrompts>()>;
void SetDefaultPrompts(TPromptsMaker maker);

// Marks long work for its lifetime (the wait cursor in the windows).
class TBusy {
  public:
    TBusy() { Prompts().Busy(true); }
    ~TBusy() { Prompts().Busy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

// Shorthands.
inline void ShowInfo(const QString& text) {
    Prompts().Message(TPromptKind::Information, text);
}
inline void ShowWarning(const QString& text) {
    Prompts().Message(TPromptKind::Warning, text);
}
inline void ShowError(const QString& text) {
    Prompts().Message(TPromptKind::Error, text);
}
inline bool Confirm(const QString& text) {
    return Prompts().Ask(TPromptKind::Confirmation, text, TPromptButtons::OkCancel) ==
           TPromptAnswer::Ok;
}

// The prompt service of tests and scripted runs: records every prompt with its kind and
// answers from a queue (Ok/Yes when the queue is empty, unless told otherwise).
class TScriptedPrompts : public TPrompts {
  public:
    struct TRecord {
        QString Kind;  // "info", "warning", "error", "confirm", "plain", "input", "open", "save",
                       // "folder"
        QString Text;
    };
    QList<TRecord> Records;
    QStringList Answers;  // "ok", "cancel", "yes", "no", or the text of an input or file dialog
    QString DefaultAnswer = QStringLiteral("ok");

    void Message(TPromptKind kind, const QString& text, const QString& caption) override;
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons,
                      const QString& caption) override;
    bool Input(const QString& caption, const QString& label, QString& value) override;
    QString OpenFile(const QString& caption, const QString& folder, const QString& filter) override;
    // The answer holds the files one per line.
    QStringList OpenFiles(const QString& caption, const QString& folder,
                          const QString& filter) override;
    QString SaveFile(const QString& caption, const QString& fileName, const QString& filter,
                     const QString& defaultSuffix = QString()) override;
    QString ChooseFolder(const QString& caption, const QString& folder) override;

    // The texts recorded, in order.
    QStringList Texts() const;

  private:
    QString NextAnswer();
};

// Installs a scripted service for the life of the guard.
class TScopedPrompts {
  public:
    TScopedPrompts();
    ~TScopedPrompts();
    TScriptedPrompts& operator*() { return *Scripted_; }
    TScriptedPrompts* operator->() { return Scripted_; }

  private:
    TScriptedPrompts* Scripted_;
    std::unique_ptr<TPrompts> Previous_;
};
