// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace FigureExport {

// How an export ended: done; cancelled by the user, which needs no word; or failed, with its
// reason in Italian, to be told.
class Outcome {
public:
    enum class Kind { Done, Cancelled, Failed };

    static Outcome done() { return Outcome(Kind::Done, {}); }
    static Outcome cancelled() { return Outcome(Kind::Cancelled, {}); }
    static Outcome failed(QString reason) { return Outcome(Kind::Failed, std::move(reason)); }

    Kind kind() const { return kind_; }
    bool isDone() const { return kind_ == Kind::Done; }
    bool isFailed() const { return kind_ == Kind::Failed; }
    // Why it failed; empty when it did not.
    const QString &reason() const { return reason_; }

    friend bool operator==(const Outcome &, const Outcome &) = default;

private:
    Outcome(Kind kind, QString reason) : kind_(kind), reason_(std::move(reason)) {}
    Kind kind_;
    QString reason_;
};

} // namespace FigureExport
