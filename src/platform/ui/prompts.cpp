/*
 * Holds the single process-wide prompt service in a function-local slot, created on first use from
 * the installed maker or, without one, from a console fallback. SetPrompts swaps the service in
 * and out, and SetDefaultPrompts changes the maker and rebuilds the service only while the default
 * is in use. TScriptedPrompts logs each prompt and answers from a queue. TScopedPrompts installs a
 * scripted service and gives the previous one back when destroyed.
 */
#include "platform/ui/prompts.h"

#include <QTextStream>
#include <cstdio>

namespace {

// The kind text written into TScriptedPrompts records; a value outside the enum gives an empty
// string.
QString KindName(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::Information:
            return QStringLiteral("info");
        case TPromptKind::Warning:
            return QStringLiteral("warning");
        case TPromptKind::Error:
            return QStringLiteral("error");
        case TPromptKind::Confirmation:
            return QStringLiteral("confirm");
        case TPromptKind::Plain:
            return QStringLiteral("plain");
    }
    return QString();
}

// Without windows: messages go to the error output, and every question is answered as
// cancelled, so that nothing is done that was not asked for.
class TConsolePrompts : public TPrompts {
  public:
    // Caption and kind are ignored; only the text reaches the error output.
    void Message(TPromptKind, const QString& text, const QString&) override { Print(text); }
    TPromptAnswer Ask(TPromptKind, const QString& text, TPromptButtons, const QString&) override {
        Print(text);
        // Cancel is returned whatever the buttons are, so Confirm yields false and no confirmed
        // action runs.
        return TPromptAnswer::Cancel;
    }
    // The value is left untouched and the input counts as cancelled.
    bool Input(const QString&, const QString&, QString&) override { return false; }
    QString OpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }

  private:
    // A fresh stream per call is flushed when it is destroyed at the end of the call, so each
    // message appears at once.
    static void Print(const QString& text) {
        QTextStream err(stderr);
        err << text << "\n";
    }
};

TPromptsMaker& DefaultMaker() {
    static TPromptsMaker maker;
    return maker;
}

// An empty std::function converts to false, which selects the console service.
std::unique_ptr<TPrompts> MakeDefault() {
    if (DefaultMaker())
        return DefaultMaker()();
    return std::make_unique<TConsolePrompts>();
}

// Whether the service in use is the default one (not one set on purpose).
bool& CurrentIsDefault() {
    static bool isDefault = true;
    return isDefault;
}

std::unique_ptr<TPrompts>& Slot() {
    static std::unique_ptr<TPrompts> current;
    return current;
}

// Creates the service on first use and marks it as the default, so a later SetDefaultPrompts may
// replace it.
std::unique_ptr<TPrompts>& Current() {
    if (!Slot()) {
        Slot() = MakeDefault();
        CurrentIsDefault() = true;
    }
    return Slot();
}

}  // namespace

TPrompts& Prompts() {
    return *Current();
}

// When the current service was set on purpose, the new maker is only stored and is used the next
// time the default is rebuilt.
void SetDefaultPrompts(TPromptsMaker maker) {
    DefaultMaker() = std::move(maker);
    // A service set on purpose (a test's, say) stays.
    if (CurrentIsDefault())
        Slot() = MakeDefault();
}

// The previous service may be null when nothing has used the slot yet. Passing that null back
// later builds a fresh default and marks it as default again.
std::unique_ptr<TPrompts> SetPrompts(std::unique_ptr<TPrompts> prompts) {
    std::unique_ptr<TPrompts> previous = std::move(Slot());
    CurrentIsDefault() = !prompts;
    Slot() = prompts ? std::move(prompts) : MakeDefault();
    return previous;
}

// Answers are consumed front first; an empty queue gives DefaultAnswer every time without changing
// anything.
QString TScriptedPrompts::NextAnswer() {
    return Answers.isEmpty() ? DefaultAnswer : Answers.takeFirst();
}

void TScriptedPrompts::Message(TPromptKind kind, const QString& text, const QString&) {
    Records.append({KindName(kind), text});
}

// The answer is lower-cased first. The three button sets with Yes map "no" to No; Ok and OkCancel
// map it to Cancel. Any other answer, including "yes", "ok" or free text, gives Yes or Ok. For
// example, Confirm with "no" gets Cancel and returns false.
TPromptAnswer TScriptedPrompts::Ask(TPromptKind kind, const QString& text, TPromptButtons buttons,
                                    const QString&) {
    Records.append({KindName(kind), text});
    const QString a = NextAnswer().toLower();
    const bool yesNo = buttons == TPromptButtons::YesNo || buttons == TPromptButtons::YesCancel ||
                       buttons == TPromptButtons::YesNoCancel;
    if (a == u"cancel")
        return TPromptAnswer::Cancel;
    if (a == u"no")
        return yesNo ? TPromptAnswer::No : TPromptAnswer::Cancel;
    return yesNo ? TPromptAnswer::Yes : TPromptAnswer::Ok;
}

// Unlike Ask, the answer is compared case-sensitively. "ok" keeps the caller's value, and any
// other text replaces it.
bool TScriptedPrompts::Input(const QString&, const QString& label, QString& value) {
    Records.append({QStringLiteral("input"), label});
    const QString a = NextAnswer();
    if (a == u"cancel")
        return false;
    if (a != u"ok")
        value = a;
    return true;
}

QString TScriptedPrompts::OpenFile(const QString& caption, const QString&, const QString&) {
    Records.append({QStringLiteral("open"), caption});
    const QString a = NextAnswer();
    // "ok" and "cancel" both give the empty result that means cancelled; other text is the chosen
    // path.
    return a == u"cancel" || a == u"ok" ? QString() : a;
}

// This goes through OpenFile, so one "open" record is logged; "a.mdb\nb.mdb" gives two files and
// blank lines are skipped.
QStringList TScriptedPrompts::OpenFiles(const QString& caption, const QString& folder,
                                        const QString& filter) {
    const QString a = OpenFile(caption, folder, filter);
    return a.isEmpty() ? QStringList() : a.split(u'\n', Qt::SkipEmptyParts);
}

QString TScriptedPrompts::SaveFile(const QString& caption, const QString&, const QString&,
                                   const QString&) {
    Records.append({QStringLiteral("save"), caption});
    const QString a = NextAnswer();
    return a == u"cancel" || a == u"ok" ? QString() : a;
}

QString TScriptedPrompts::ChooseFolder(const QString& caption, const QString&) {
    Records.append({QStringLiteral("folder"), caption});
    const QString a = NextAnswer();
    return a == u"cancel" || a == u"ok" ? QString() : a;
}

QStringList TScriptedPrompts::Texts() const {
    QStringList t;
    for (const TRecord& r : Records)
        t << r.Text;
    return t;
}

TScopedPrompts::TScopedPrompts() {
    // The raw pointer is taken before ownership moves into the slot; it stays valid while the slot
    // owns the service.
    auto scripted = std::make_unique<TScriptedPrompts>();
    Scripted_ = scripted.get();
    Previous_ = SetPrompts(std::move(scripted));
}

TScopedPrompts::~TScopedPrompts() {
    // Restores whatever was in use before, and destroys the scripted service along with its
    // records.
    SetPrompts(std::move(Previous_));
}
