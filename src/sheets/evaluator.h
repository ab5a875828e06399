#pragma once

#include <QString>

// The arithmetic evaluator of numeric formulas: Compile checks an expression and turns it
// into postfix form, Evaluate computes a postfix form on a fixed stack of numbers.
class TEvaluator {
  public:
    static constexpr int kMaxLength = 300;
    static constexpr int kStackSize = 50;

    // Checks the expression (characters, tokens, parentheses) and writes its postfix form:
    // tokens separated by one blank. On failure ErrorText() says why and errorPos where:
    // 0 for an empty or too long expression, the 0-based position of a character that is
    // not allowed, else the 1-based position of the offending character.
    bool Compile(const QString& expression, QString& postfix, int& errorPos);

    // Computes a postfix form; on failure ErrorText() says why and value is left unchanged.
    bool Evaluate(const QString& postfix, double& value);

    // The text of the last error; empty after a success.
    const QString& ErrorText() const { return ErrorText_; }

  private:
    bool Push(double v);

    QString ErrorText_;
    double Stack_[kStackSize] = {};
    int Count_ = 0;
};

// Compile and Evaluate in one step, for callers that want only the value.
bool EvaluateExpression(const QString& expression, double& value, QString* errorText = nullptr,
                        int* errorPos = nullptr);
