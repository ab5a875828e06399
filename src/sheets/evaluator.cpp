/*
 * Checks arithmetic formulas and computes them in two stages, which share only the postfix text.
 * Compile first screens the characters and the length. It then splits the text into operand and
 * operator tokens while tracking which kind must come next. Finally it reorders the tokens to
 * postfix inside a wrapping pair of parentheses, using an operator stack driven by a precedence
 * table. Evaluate reads that blank-separated text back and works it on the object's fixed array of
 * doubles. ErrorText_ keeps the reason for the last failure of either stage.
 */
#include "sheets/evaluator.h"

#include <QVarLengthArray>
#include <charconv>
#include <cmath>

namespace {

// Text is a slice of the expression being compiled, so a token stays valid only while that QString
// lives; the wrapping parentheses view literals instead.
struct TToken {
    QStringView Text;
    int Pos;  // 1-based position of its first character; 0 for the wrapping parentheses
};

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Blanks are not in this set, so Pass 0 rejects an expression that contains any.
bool IsAllowed(QChar c) {
    return IsDigit(c) || IsLetter(c) || c == u'(' || c == u')' || c == u'*' || c == u'+' ||
           c == u'-' || c == u'.' || c == u'/' || c == u'^';
}

bool IsOperator(QChar c) {
    return c == u'*' || c == u'/' || c == u'^' || c == u'+' || c == u'-';
}

// The row and column codes of the precedence table.
int Code(QChar c) {
    // Called only on stacked operator tokens, so the default case is reached only by ')'.
    switch (c.unicode()) {
        case u'+':
            return 0;
        case u'-':
            return 1;
        case u'*':
            return 2;
        case u'/':
            return 3;
        case u'^':
            return 4;
        case u'(':
            return 5;
        default:
            return 6;  // ")"
    }
}

// R: the entry below the top goes to the output; S: read on; P: a matched pair; E: error.
constexpr char kTable[7][8] = {
    "RRSSSSR", "RRSSSSR", "RRRRSSR", "RRRRSSR", "RRRRRSR", "SSSSSSP", "EEEEEEE",
};

// A signed number such as "-5" is longer than one character, so Pass 2 emits it as an operand.
bool IsOperatorToken(QStringView t) {
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    return IsOperator(c) || c == u'(' || c == u')';
}

qsizetype SkipDigits(const QString& s, qsizetype i) {
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    return i;
}

// Digits, then optionally "." and digits: the body of a number.
qsizetype SkipNumber(const QString& s, qsizetype i) {
    i = SkipDigits(s, i);
    if (i < s.size() && s[i] == u'.')
        i = SkipDigits(s, i + 1);
    return i;
}

// A token is never longer than the expression it comes from.
constexpr int kMaxTokenBuffer = TEvaluator::kMaxLength + 8;

// A number token as a double; false when the whole token is not one.
bool ToNumber(QStringView t, double& v) {
    char buf[kMaxTokenBuffer];
    if (t.size() >= qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i)
        buf[i] = static_cast<char>(t[i].unicode());
    const auto [end, ec] = std::from_chars(buf, buf + t.size(), v);
    // Fails both on a parse error and on leftover characters; from_chars takes a leading '-' but
    // not '+'.
    return ec == std::errc() && end == buf + t.size();
}

}  // namespace

bool TEvaluator::Compile(const QString& expression, QString& postfix, int& errorPos) {
    // Stores the message and position and returns false, so each check can end Compile in one
    // statement.
    auto fail = [&](const QString& text, int pos) {
        ErrorText_ = text;
        errorPos = pos;
        return false;
    };

    // Pass 0: only the characters of the formula language, and a bounded length.
    ErrorText_ = QStringLiteral("Spell Check Error! press DEL please!");
    const qsizetype n = expression.size();
    if (n > kMaxLength)
        return fail(QStringLiteral("公式过长：共 %1 个字符，最多 %2 个。").arg(n).arg(kMaxLength),
                    0);
    if (n == 0)
        return fail(ErrorText_, 0);
    for (qsizetype i = 0; i < n; ++i) {
        if (!IsAllowed(expression[i]))
            return fail(ErrorText_, int(i));
    }

    // Pass 1: tokens, alternating between operands and operators.
    ErrorText_ = QStringLiteral("Syntax Error in Pass 1");
    QVarLengthArray<TToken, 128> tokens;
    // This "(" and the ")" appended after the loop give Pass 2 a bottom and a final closer; for a
    // well-formed formula the stack ends holding just that pair.
    tokens.append({u"(", 0});
    // True at the start and after each operator, when only an operand or "(" may follow; false
    // after each operand, when only an operator or ")" may follow.
    bool expectOperand = true;
    // Only the last parenthesis is remembered: if it opens, nothing can close it. Other imbalances
    // are left to Pass 2.
    QChar lastParen;
    int lastParenPos = 0;
    int lastOperatorPos = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = expression[i];
        const int pos = int(i) + 1;
        qsizetype end = i + 1;
        if (expectOperand) {
            if (c == u'(') {
                lastParen = c;
                lastParenPos = pos;
            } else if (c == u')') {
                return fail(QStringLiteral("Syntax Error In Operator )"), pos);
            } else if (c == u'*' || c == u'/' || c == u'^') {
                // Reports pos - 1, the 1-based place of the character before: in "1+*2" the '*' at
                // 3 reports 2, the '+'.
                return fail(QStringLiteral("Syntax Error In Operator ") + c, pos - 1);
            } else if (c == u'+' || c == u'-') {
                // A sign is taken only as part of a number, so "-5" and "+.5" become one operand
                // token, while "-x" and "-(" fail.
                if (end >= n || !(IsDigit(expression[end]) || expression[end] == u'.'))
                    return fail(QStringLiteral("Syntax Error In Operator ") + c, pos);
                end = SkipNumber(expression, end);
                expectOperand = false;
            } else if (IsDigit(c)) {
                end = SkipNumber(expression, i);
                expectOperand = false;
            } else if (IsLetter(c)) {
                // A name is a letter or '_' followed by letters, digits or '_', so "ab1" is one
                // token.
                while (end < n && (IsLetter(expression[end]) || IsDigit(expression[end])))
                    ++end;
                expectOperand = false;
            } else {
                return fail(QStringLiteral("Syntax Error"), pos);
            }
        } else {
            if (c == u'(') {
                return fail(QStringLiteral("Syntax Error In Operator ("), pos);
            } else if (c == u')') {
                lastParen = c;
                lastParenPos = pos;
            } else if (IsOperator(c)) {
                // Kept so that a formula ending in an operator, like "1+", can point at it.
                lastOperatorPos = pos;
                expectOperand = true;
            } else if (IsDigit(c)) {
                return fail(QStringLiteral("Syntax Error In Digiat"), pos);
            } else if (IsLetter(c)) {
                return fail(QStringLiteral("Syntax Error In Symbol"), pos);
            } else {
                return fail(QStringLiteral("Syntax Error"), pos);
            }
        }
        tokens.append({QStringView(expression).mid(i, end - i), pos});
        i = end;
    }
    // "(1)+(2" ends on '(' and fails at position 5; "((1)" passes here and fails in Pass 2.
    if (lastParen == u'(')
        return fail(QStringLiteral("Syntax Error with '(' Or ')'"), lastParenPos);
    if (expectOperand)
        return fail(QStringLiteral("Syntax Error with Operators"), lastOperatorPos);
    tokens.append({u")", 0});

    // Pass 2: postfix form through an operator stack and the precedence table.
    ErrorText_ = QStringLiteral("Syntax Error in Pass 2");
    QVarLengthArray<TToken, 64> stack;
    QString out;
    // Each character is emitted at most once, plus one blank per token, so twice the length always
    // suffices.
    out.reserve(n * 2);
    auto emitToken = [&out](QStringView t) {
        if (!out.isEmpty())
            out += u' ';
        out += t;
    };
    // The opening parenthesis that the wrapping ")" pairs with: with a well-formed
    // expression it is the wrapping one, otherwise it is an unmatched one of the formula.
    int closedByWrapper = 0;
    for (const TToken& t : tokens) {
        // Operands, names included, go straight to the output; only operators wait on the stack.
        if (!IsOperatorToken(t.Text)) {
            emitToken(t.Text);
            continue;
        }
        stack.append(t);
        // Needing three entries keeps the bottom "(" out of every comparison; "(" with ")" above
        // it is the finished state.
        while (stack.size() >= 3) {
            const TToken& below = stack[stack.size() - 2];
            const TToken& top = stack.back();
            // Rows are the operator below, columns the one just pushed. '+' below '*' gives S, so
            // "1+2*3" becomes "1 2 3 * +". '^' below '^' gives R, so "2^3^2" becomes "2 3 ^ 2 ^",
            // which is (2^3)^2 = 64.
            const char action = kTable[Code(below.Text[0])][Code(top.Text[0])];
            if (action == 'R') {
                emitToken(below.Text);
                stack.remove(stack.size() - 2);
            } else if (action == 'P') {
                // Only the wrapping ")" has Pos 0. If it pairs with a formula's own "(", the
                // wrapping "(" stays alone and the check below fails there: "((1)" fails at 1.
                if (top.Pos == 0)
                    closedByWrapper = below.Pos;
                stack.resize(stack.size() - 2);
            } else if (action == 'E') {
                // A ")" still below a newer operator found no "(" to pair with: "(1))+2" fails at
                // the second ")", position 4.
                return fail(QStringLiteral("Syntax error In ()"), below.Pos);
            } else {
                break;
            }
        }
    }
    if (stack.size() != 2 || stack[0].Text != u"(" || stack[1].Text != u")")
        return fail(QStringLiteral("Syntax Error!()"), closedByWrapper);

    ErrorText_.clear();
    postfix = out;
    return true;
}

bool TEvaluator::Push(double v) {
    // The error is recorded but Evaluate reads on; its final ErrorText_ check turns the overflow
    // into a failure.
    if (Count_ >= kStackSize) {
        ErrorText_ = QStringLiteral("Stack overflow");
        return false;
    }
    Stack_[Count_++] = v;
    return true;
}

bool TEvaluator::Evaluate(const QString& postfix, double& value) {
    ErrorText_.clear();
    // Reset on each call, so one evaluator can compute several postfix forms in turn.
    Count_ = 0;
    const qsizetype n = postfix.size();
    qsizetype i = 0;
    while (i < n) {
        if (postfix[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && postfix[end] != u' ')
            ++end;
        const QStringView t = QStringView(postfix).mid(i, end - i);
        i = end;
        const QChar c = t[0];
        // A number starts with a digit, or '-' then a digit. A token from_chars cannot read whole
        // pushes nothing and sets no error, so a later operator may find the stack short.
        if (IsDigit(c) || (c == u'-' && t.size() > 1 && IsDigit(t[1]))) {
            double v;
            if (ToNumber(t, v))
                Push(v);
            continue;
        }
        if (t.size() == 1 && IsOperator(c)) {
            // Names are skipped, so a formula with names can leave an operator short of
            // operands; it fails rather than read below the stack.
            if (Count_ < 2) {
                // An overflow recorded earlier keeps its message.
                if (ErrorText_.isEmpty())
                    ErrorText_ = QStringLiteral("Stack underflow");
                return false;
            }
            // The right operand is popped first because postfix puts the left one deeper: "7 2 -"
            // gives 5.
            const double right = Stack_[--Count_];
            const double left = Stack_[--Count_];
            double r;
            switch (c.unicode()) {
                case u'+':
                    r = left + right;
                    break;
                case u'-':
                    r = left - right;
                    break;
                case u'*':
                    r = left * right;
                    break;
                case u'/':
                    // Only division is checked, so a zero divisor fails here; std::pow results are
                    // returned as computed.
                    if (right == 0) {
                        ErrorText_ = QStringLiteral("Float OverFlow");
                        return false;
                    }
                    r = left / right;
                    break;
                default:
                    r = std::pow(left, right);
                    break;
            }
            Stack_[Count_++] = r;
            continue;
        }
        // "+5", "-.5": the syntax passes let these through, but they are neither a number
        // nor an operator here.
        if (c == u'+' || c == u'-') {
            ErrorText_ = QStringLiteral("Invalid Number");
            return false;
        }
    }
    // Turns an overflow recorded by Push into a failure.
    if (!ErrorText_.isEmpty())
        return false;
    if (Count_ == 0) {
        ErrorText_ = QStringLiteral("Stack underflow");
        return false;
    }
    // The top entry is the result; entries below it are not read.
    value = Stack_[Count_ - 1];
    return true;
}

bool EvaluateExpression(const QString& expression, double& value, QString* errorText,
                        int* errorPos) {
    TEvaluator e;
    QString postfix;
    int pos = 0;
    // Evaluate runs only after Compile succeeds. pos stays 0 for an Evaluate failure, since only
    // Compile writes it.
    const bool ok = e.Compile(expression, postfix, pos) && e.Evaluate(postfix, value);
    if (errorText)
        *errorText = e.ErrorText();
    if (errorPos)
        *errorPos = ok ? 0 : pos;
    return ok;
}
