// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A value read from a text box: a double-precision number or the rejected mark. Before its field
// is read for the first time it holds no value, which counts as 0.
class FieldValue {
public:
    FieldValue() = default;

    static FieldValue number(double value) { return FieldValue(State::Number, value); }
    static FieldValue rejected() { return FieldValue(State::Rejected, 0.0); }

    // True exactly when the value is the rejected mark; a stored number, zero included, never is.
    bool isRejected() const { return state_ == State::Rejected; }
    bool hasNumber() const { return state_ == State::Number; }

    // The number; 0 when the field was never read. Callers test isRejected() first.
    double value() const { return value_; }

private:
    enum class State { Empty, Number, Rejected };
    FieldValue(State state, double value) : state_(state), value_(value) {}

    State state_ = State::Empty;
    double value_ = 0.0;
};
