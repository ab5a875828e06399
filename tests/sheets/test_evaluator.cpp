/*
 * Tests the formula evaluator's two stages. Compile checks a formula's length, characters and
 * syntax and turns it into a space-separated postfix string. Evaluate then runs that postfix on a
 * bounded stack of doubles, and EvaluateExpression is used as the combined path. Each failure is
 * checked by its exact error text, by the position reported, and by the outputs being left as they
 * were. A seeded generator and a small recursive-descent reader then cross-check thousands of
 * formulas, requiring equal doubles or a matching division-by-zero failure.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <random>

#include "sheets/evaluator.h"

namespace {

// One failing compile: the formula, the exact text ErrorText must then hold, and the position
// Compile must write back.
struct TCompileCase {
    const char* Expression;
    const char* ErrorText;
    int ErrorPos;
};

void ExpectCompileFails(const TCompileCase& c) {
    TEvaluator e;
    // Sentinels: a failed Compile must leave the postfix output untouched, while pos must be
    // overwritten with the error position.
    QString postfix = QStringLiteral("untouched");
    int pos = -1;
    EXPECT_FALSE(e.Compile(QString::fromLatin1(c.Expression), postfix, pos)) << c.Expression;
    EXPECT_EQ(e.ErrorText(), QString::fromLatin1(c.ErrorText)) << c.Expression;
    EXPECT_EQ(pos, c.ErrorPos) << c.Expression;
    EXPECT_EQ(postfix, QStringLiteral("untouched")) << c.Expression;
}

TEST(EvaluatorCompile, PassZeroAcceptsOnlyTheFormulaAlphabetUpTo300Characters) {
    const char* kSpell = "Spell Check Error! press DEL please!";
    // "1+" repeated 149 times is 298 characters, and adding "11" gives exactly 300, the longest
    // formula accepted.
    const QString max = QString(QStringLiteral("1+")).repeated(149) + QStringLiteral("11");
    ASSERT_EQ(max.size(), 300);
    TEvaluator e;
    QString postfix;
    int pos = -1;
    EXPECT_TRUE(e.Compile(max, postfix, pos));
    // Too long says so, with the length, and wins over a bad character.
    EXPECT_FALSE(e.Compile(max + u'1', postfix, pos));
    EXPECT_EQ(e.ErrorText(), QStringLiteral("公式过长：共 301 个字符，最多 300 个。"));
    EXPECT_EQ(pos, 0);
    // Every one of these 100000 spaces is a refused character, yet the length check runs first and
    // reports position 0.
    EXPECT_FALSE(e.Compile(QString(100000, u' '), postfix, pos));
    EXPECT_EQ(e.ErrorText(), QStringLiteral("公式过长：共 100000 个字符，最多 300 个。"));
    EXPECT_EQ(pos, 0);
    // The expected position is the index of the first refused character, or 0 for the empty
    // formula: the space in "1 + 2" is at 1 and the "%" in "(a_1+B)%2" is at 7.
    for (const TCompileCase& c : std::initializer_list<TCompileCase>{
             {"", kSpell, 0},
             {"1 + 2", kSpell, 1},
             {"1,5", kSpell, 1},
             {"#1#*2", kSpell, 0},
             {"(a_1+B)%2", kSpell, 7},
             {"2*3=6", kSpell, 3},
         })
        ExpectCompileFails(c);
    // Characters outside Latin-1 are refused too; the first Chinese character here is at index 2.
    EXPECT_FALSE(e.Compile(QStringLiteral("1+面积"), postfix, pos));
    EXPECT_EQ(pos, 2);
}

TEST(EvaluatorCompile, PassOneReportsTheOffendingCharacter) {
    // A sign after an operator or "(" is accepted only when a number follows it, so "-" before "("
    // or a name and "+" before "_x" are operator errors.
    for (const TCompileCase& c : std::initializer_list<TCompileCase>{
             // Expecting an operand.
             {")1", "Syntax Error In Operator )", 1},
             {"2+)", "Syntax Error In Operator )", 3},
             {"*2", "Syntax Error In Operator *", 0},
             {"1+/2", "Syntax Error In Operator /", 2},
             {"(^2)", "Syntax Error In Operator ^", 1},
             {"+", "Syntax Error In Operator +", 1},
             {"1*-", "Syntax Error In Operator -", 3},
             {"1*-a", "Syntax Error In Operator -", 3},
             {"2+(-(3))", "Syntax Error In Operator -", 4},
             {"2*+_x", "Syntax Error In Operator +", 3},
             {".5", "Syntax Error", 1},
             // Expecting an operator.
             {"(1)(2)", "Syntax Error In Operator (", 4},
             {"a(1)", "Syntax Error In Operator (", 2},
             {"(1)2", "Syntax Error In Digiat", 4},
             {"1a", "Syntax Error In Symbol", 2},
             {"2e39", "Syntax Error In Symbol", 2},
             {"(x)_y", "Syntax Error In Symbol", 4},
             {"1.2.3", "Syntax Error", 4},
             // At the end.
             {"2*", "Syntax Error with Operators", 2},
             {"1+2-", "Syntax Error with Operators", 4},
             {"(1+2", "Syntax Error with '(' Or ')'", 1},
             {"(", "Syntax Error with '(' Or ')'", 1},
             {"1+(2*(3", "Syntax Error with '(' Or ')'", 6},
             {"(1)+(", "Syntax Error with '(' Or ')'", 5},
         })
        ExpectCompileFails(c);
}

TEST(EvaluatorCompile, PassTwoFindsUnpairedParentheses) {
    // A surplus ")" and a leftover "(" give different texts, while "1)*(2" ends on an open "(" and
    // so fails the end-of-formula check instead.
    for (const TCompileCase& c : std::initializer_list<TCompileCase>{
             {"1)", "Syntax error In ()", 2},
             {"(1))+2", "Syntax error In ()", 4},
             {"1)*(2", "Syntax Error with '(' Or ')'", 4},
             {"((1)+2", "Syntax Error!()", 1},
             {"1+((2)", "Syntax Error!()", 3},
             {"(((1)", "Syntax Error!()", 2},
         })
        ExpectCompileFails(c);
}

// A sign at the start or after an operator stays glued to its number, as in "2 -5 -" for "2--5",
// and number text such as "3." or "-.5" passes through unchanged; "^" groups left to right, so
// "2^3^2" becomes "2 3 ^ 2 ^".
TEST(EvaluatorCompile, PostfixKeepsPrecedenceAndLeftAssociativity) {
    const struct {
        const char* Expression;
        const char* Postfix;
    } kCases[] = {
        {"(1+2)*3", "1 2 + 3 *"},         {"1+2*3^2", "1 2 3 2 ^ * +"}, {"2^3^2", "2 3 ^ 2 ^"},
        {"8/2/2", "8 2 / 2 /"},           {"2--5", "2 -5 -"},           {"((7))", "7"},
        {"a_1*(B2-3.)", "a_1 B2 3. - *"}, {"-.5+1", "-.5 1 +"},         {"+5", "+5"},
    };
    for (const auto& c : kCases) {
        TEvaluator e;
        QString postfix;
        int pos = -1;
        ASSERT_TRUE(e.Compile(QString::fromLatin1(c.Expression), postfix, pos))
            << c.Expression << ": " << e.ErrorText().toStdString();
        EXPECT_EQ(postfix, QString::fromLatin1(c.Postfix)) << c.Expression;
        EXPECT_TRUE(e.ErrorText().isEmpty());
    }
}

// Values are compared exactly: "-3^2" is 9 because the sign belongs to the number -3, "2^3^2" is
// (2^3)^2 = 64, and "0.1+0.2" is matched against the same double sum rather than against 0.3.
TEST(EvaluatorEvaluate, ComputesWithDoubles) {
    const struct {
        const char* Expression;
        double Value;
    } kCases[] = {
        {"(1+2)*3", 9},        {"2^3", 8},    {"8/2/2", 2},       {"2-3-4", -5},
        {"2--5", 7},           {"3+0", 3},    {"2^3^2", 64},      {"-3^2", 9},
        {"2*-3", -6},          {"2^-1", 0.5}, {"1.+2", 3},        {"0.1+0.2", 0.1 + 0.2},
        {"10/4", 2.5},         {"0/5", 0},    {"1+2*3-4/8", 6.5}, {"007.50*2", 15},
        {"2*(3+(4-1))^2", 72},
    };
    for (const auto& c : kCases) {
        double v = -1;
        QString error;
        const bool ok = EvaluateExpression(QString::fromLatin1(c.Expression), v, &error);
        ASSERT_TRUE(ok) << c.Expression << ": " << error.toStdString();
        EXPECT_EQ(v, c.Value) << c.Expression;
    }
    // Overflow of a product is no error; the formula field turns it into 0.
    double v = 0;
    // A "1" followed by 140 zeros is 1e140, and its cube, 1e420, is beyond the double range, so
    // the result is infinity and the call still succeeds.
    EXPECT_TRUE(EvaluateExpression(u'1' + QString(140, u'0') + QStringLiteral("^3"), v));
    EXPECT_TRUE(std::isinf(v));
}

// Every division by zero fails with this text, including 0/0 and a zero divisor computed inside
// parentheses, and the output value is left as it was.
TEST(EvaluatorEvaluate, DivisionByZeroFailsAndKeepsTheValue) {
    for (const char* expression : {"1/0", "1/(2-2)", "0/0", "5+1/(0*3)"}) {
        double v = 42;
        QString error;
        EXPECT_FALSE(EvaluateExpression(QString::fromLatin1(expression), v, &error));
        EXPECT_EQ(error, QStringLiteral("Float OverFlow")) << expression;
        EXPECT_EQ(v, 42) << expression;
    }
}

// "1+(1+(1+( ... 1)))" keeps every number on the stack until the last one is read.
QString NestedSum(int numbers) {
    // For numbers = 3 this gives "1+(1+(1))": two openings, a final "1" and two closings.
    return QString(QStringLiteral("1+(")).repeated(numbers - 1) + u'1' + QString(numbers - 1, u')');
}

// Fifty numbers fit on the value stack; pushing a fifty-first fails with "Stack overflow" and
// leaves the output unchanged.
TEST(EvaluatorEvaluate, TheStackHoldsFiftyNumbers) {
    double v = 0;
    QString error;
    ASSERT_TRUE(EvaluateExpression(NestedSum(50), v, &error)) << error.toStdString();
    EXPECT_EQ(v, 50);
    v = -1;
    EXPECT_FALSE(EvaluateExpression(NestedSum(51), v, &error));
    EXPECT_EQ(error, QStringLiteral("Stack overflow"));
    EXPECT_EQ(v, -1);
}

// Evaluate rejects "+5", "-.5" and "-." as invalid numbers even though Compile emits them as
// tokens. Names are skipped, so an operator that then finds too few values, or a postfix that
// leaves none, fails with "Stack underflow".
TEST(EvaluatorEvaluate, SignedTokensAndShortOperatorsAreErrorsNotStackReads) {
    const struct {
        const char* Expression;
        const char* Error;
    } kCases[] = {
        {"+5", "Invalid Number"},     {"2*+5", "Invalid Number"}, {"-.5", "Invalid Number"},
        {"1--.", "Invalid Number"},   {"a+1", "Stack underflow"}, {"x", "Stack underflow"},
        {"a*0+1", "Stack underflow"}, {"(a)", "Stack underflow"},
    };
    for (const auto& c : kCases) {
        double v = 42;
        QString error;
        EXPECT_FALSE(EvaluateExpression(QString::fromLatin1(c.Expression), v, &error))
            << c.Expression;
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Expression;
        EXPECT_EQ(v, 42);
    }
}

TEST(EvaluatorEvaluate, ReadsPostfixDirectly) {
    TEvaluator e;
    double v = 0;
    // A failing evaluation comes first, so the next call shows that neither its error text nor its
    // stack carries over.
    ASSERT_FALSE(e.Evaluate(QStringLiteral("1 0 /"), v));
    // Each evaluation starts with a cleared error and an empty stack.
    ASSERT_TRUE(e.Evaluate(QStringLiteral("  2  3 ^ "), v));
    EXPECT_TRUE(e.ErrorText().isEmpty());
    EXPECT_EQ(v, 8);
    // Names and tokens that do not convert are skipped; the result is the top.
    ASSERT_TRUE(e.Evaluate(QStringLiteral("4 name 1x 6"), v));
    EXPECT_EQ(v, 6);
    // An empty postfix leaves no value to return, so it fails.
    EXPECT_FALSE(e.Evaluate(QString(), v));
}

// An independent reading of the formula language: recursive descent over the expression
// text with the same numbers and operators.
class TReference {
  public:
    explicit TReference(const std::string& text) : S_(text) {}

    // False for a division by zero.
    bool Value(double& v) {
        // The whole text is read as one Sum and accepted only if nothing is left unread; a zero
        // divisor still yields a value, but Value then reports false.
        v = Sum();
        return !DivByZero_ && I_ == S_.size();
    }

  private:
    // Precedence comes from the call chain Sum, Product, Power, Primary, so "+" and "-" bind
    // loosest and "^" binds tightest.
    double Sum() {
        double v = Product();
        while (I_ < S_.size() && (S_[I_] == '+' || S_[I_] == '-')) {
            const char op = S_[I_++];
            const double r = Product();
            v = op == '+' ? v + r : v - r;
        }
        return v;
    }
    double Product() {
        double v = Power();
        while (I_ < S_.size() && (S_[I_] == '*' || S_[I_] == '/')) {
            const char op = S_[I_++];
            const double r = Power();
            // Only the flag records the zero divisor; the division still runs and gives inf or
            // NaN.
            if (op == '/' && r == 0)
                DivByZero_ = true;
            v = op == '*' ? v * r : v / r;
        }
        return v;
    }
    double Power() {
        double v = Primary();
        // Each "^" applies to the running value, so powers group left to right as in the
        // evaluator: "2^3^2" is pow(pow(2,3),2) = 64.
        while (I_ < S_.size() && S_[I_] == '^') {
            ++I_;
            v = std::pow(v, Primary());
        }
        return v;
    }
    double Primary() {
        // The nested Sum is followed by a ")" that is skipped unread, because generated text
        // always closes what it opens.
        if (S_[I_] == '(') {
            ++I_;
            const double v = Sum();
            ++I_;  // ")"
            return v;
        }
        const size_t start = I_;
        // A leading "-" becomes part of the number, matching the evaluator's signed tokens; a "+"
        // sign is not read, and the generator never writes one.
        if (S_[I_] == '-')
            ++I_;
        while (I_ < S_.size() && (std::isdigit(S_[I_]) || S_[I_] == '.'))
            ++I_;
        // strtod takes forms such as "7.", "12.5" and "-3" from the collected characters.
        return std::strtod(S_.substr(start, I_ - start).c_str(), nullptr);
    }

    std::string S_;
    size_t I_ = 0;
    bool DivByZero_ = false;
};

// Random well-formed formulas: sums of products of powers of numbers and parenthesised
// sums, nested a few levels so that the value stack never fills.
class TGenerator {
  public:
    explicit TGenerator(unsigned seed) : Rng_(seed) {}

    std::string Sum(int depth) {
        std::string s = Product(depth);
        for (int n = Pick(0, 3); n > 0; --n)
            s += (Pick(0, 1) ? "+" : "-") + Product(depth);
        return s;
    }

  private:
    std::string Product(int depth) {
        std::string s = Power(depth);
        for (int n = Pick(0, 2); n > 0; --n)
            s += (Pick(0, 1) ? "*" : "/") + Power(depth);
        return s;
    }
    std::string Power(int depth) {
        std::string s = Primary(depth);
        while (Pick(0, 4) == 0)
            s += "^" + std::to_string(Pick(-2, 3));
        return s;
    }
    std::string Primary(int depth) {
        // At depth 0 no parentheses are made, so Sum(4) nests at most four levels.
        if (depth > 0 && Pick(0, 3) == 0)
            return "(" + Sum(depth - 1) + ")";
        std::string n = Pick(0, 5) == 0 ? "-" : "";
        // One number in ten is zero, which makes divisions by zero frequent enough to check the
        // failure path.
        n += std::to_string(Pick(0, 9) == 0 ? 0 : Pick(1, 999));
        // One case in six adds a fraction of up to two digits, for example "5.7", and another adds
        // a bare trailing dot such as "5.".
        switch (Pick(0, 5)) {
            case 0:
                n += "." + std::to_string(Pick(0, 99));
                break;
            case 1:
                n += ".";
                break;
            default:
                break;
        }
        return n;
    }
    // Both bounds are inclusive.
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng_); }

    std::mt19937 Rng_;
};

TEST(EvaluatorEvaluate, AgreesWithAnIndependentReadingOfGeneratedFormulas) {
    // The fixed seed makes every run check the same 5000 formulas.
    TGenerator gen(20240915);
    TEvaluator e;
    int checked = 0, divisions = 0;
    while (checked < 5000) {
        const std::string text = gen.Sum(4);
        // A formula over the length limit would fail Compile, so it is drawn again and not
        // counted.
        if (text.size() > size_t(TEvaluator::kMaxLength))
            continue;
        ++checked;
        double expected = 0;
        const bool refOk = TReference(text).Value(expected);
        QString postfix;
        int pos = -1;
        const QString expression = QString::fromStdString(text);
        ASSERT_TRUE(e.Compile(expression, postfix, pos))
            << text << ": " << e.ErrorText().toStdString() << " at " << pos;
        double v = 0;
        const bool ok = e.Evaluate(postfix, v);
        // The evaluator must fail exactly when the reference met a zero divisor.
        ASSERT_EQ(ok, refOk) << text << ": " << e.ErrorText().toStdString();
        if (!ok) {
            EXPECT_EQ(e.ErrorText(), QStringLiteral("Float OverFlow")) << text;
            ++divisions;
            continue;
        }
        // NaN never equals itself, for example from inf - inf or 0 * inf, so a NaN result is
        // matched only by being NaN.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(v)) << text;
        else
            EXPECT_EQ(v, expected) << text;
    }
    // Both outcomes were really exercised.
    EXPECT_GT(divisions, 10);
    // Between eleven and 2499 division failures shows that they occurred without crowding out the
    // computed results.
    EXPECT_LT(divisions, 2500);
}

}  // namespace
