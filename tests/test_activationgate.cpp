// SPDX-License-Identifier: GPL-3.0-or-later
// The activation gate against a window system of its own making: window managers that maximize
// when asked, never maximize or cannot tell, and a round trip that never comes back.
#include "app/activationgate.h"
#include "platform/exposes.h"
#include "platform/roundtrip.h"
#include "platform/windowmanager.h"
#include "surface/activationlistener.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

constexpr int kTimeout = 5000;

// A wait that ought to end by what it waits for is given the program's own bound, which it never
// reaches here; the one that is meant to run out is given a short one.
constexpr int kShortBound = 30;
ActivationGate::Bounds boundsCutting(int state) {
    ActivationGate::Bounds bounds;
    if (state < 0)
        return bounds;
    switch (static_cast<ActivationGate::State>(state)) {
    case ActivationGate::State::Showing:
        bounds.show = kShortBound;
        break;
    case ActivationGate::State::Sizing:
        bounds.size = kShortBound;
        break;
    case ActivationGate::State::Delivering:
        bounds.delivery = kShortBound;
        break;
    case ActivationGate::State::Idle:
        break;
    }
    return bounds;
}

class FakeWindowManager final : public WindowManager {
public:
    enum class Kind { MaximizesWhenAsked, NeverMaximizes, CannotTell };
    explicit FakeWindowManager(Kind kind) : kind_(kind) {}

    std::optional<bool> maximizedNow(QWindow *) override {
        if (kind_ == Kind::CannotTell)
            return std::nullopt;
        return maximized_;
    }
    // The window manager that maximizes it says so at once; the other one says nothing new.
    bool forwardOnlyAtMap(QWindow *) override { return false; }
    void askToMaximize(QWindow *window) override {
        ++asks;
        if (kind_ == Kind::MaximizesWhenAsked) {
            maximized_ = true;
            window->setGeometry(window->screen()->availableGeometry());
        }
    }
    int asks = 0;

private:
    Kind kind_;
    bool maximized_ = false;
};

class FakeRoundTrip final : public RoundTrip {
public:
    explicit FakeRoundTrip(bool answers) : answers_(answers) {}
    void afterPendingEvents(QWindow *, QObject *context, std::function<void()> then) override {
        ++asked;
        if (answers_)
            QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    }
    int asked = 0;

private:
    bool answers_;
};

// A window shows once Qt has it exposed; one never shown never shows.
class FakeExposes final : public Exposes {
public:
    bool losesCovered() override { return false; }
    void watch(QWindow *, QObject *, Listener) override {}
    void whenShown(QWindow *window, QObject *context, std::function<void()> then) override {
        if (window->isExposed())
            QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    }
    QRegion markShowing(QWindow *window) override { return QRect(QPoint(), window->size()); }
};

// Notes, in order, what it is told and what the handler does.
struct Listener final : ActivationListener {
    explicit Listener(QStringList &log) : log(log) {}
    void activationBegins() override { log << QStringLiteral("begins"); }
    QStringList &log;
};

} // namespace

Q_DECLARE_METATYPE(FakeWindowManager::Kind)

class ActivationGateTest : public QObject {
    Q_OBJECT

private slots:
    // Each wait ends when what it waits for comes, or once its bound has passed; either way the
    // surfaces are told before the handler runs, once.
    void eachWaitIsBounded_data() {
        using Kind = FakeWindowManager::Kind;
        using State = ActivationGate::State;
        QTest::addColumn<Kind>("manager");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("asks");
        QTest::addColumn<int>("cutShort"); // the state whose wait ran out, -1 for none
        QTest::addColumn<bool>("spansAtRun");
        QTest::newRow("maximizes when asked")
            << Kind::MaximizesWhenAsked << true << true << 1 << -1 << true;
        QTest::newRow("announces no maximized state")
            << Kind::CannotTell << true << true << 0 << -1 << false;
        QTest::newRow("never maximizes")
            << Kind::NeverMaximizes << true << true << 1 << int(State::Sizing) << false;
        QTest::newRow("round trip never answers")
            << Kind::CannotTell << true << false << 0 << int(State::Delivering) << false;
        QTest::newRow("window never shows")
            << Kind::CannotTell << false << true << 0 << int(State::Showing) << false;
    }
    void eachWaitIsBounded() {
        QFETCH(FakeWindowManager::Kind, manager);
        QFETCH(bool, shown);
        QFETCH(bool, answers);
        QFETCH(int, asks);
        QFETCH(int, cutShort);
        QFETCH(bool, spansAtRun);

        FakeWindowManager wm(manager);
        FakeRoundTrip roundTrip(answers);
        FakeExposes exposes;
        ActivationGate gate(exposes, wm, roundTrip, boundsCutting(cutShort));
        QSignalSpy cut(&gate, &ActivationGate::waitCutShort);
        QWindow window;
        window.resize(300, 200);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            gate.madeMaximized(&window);
        }
        QStringList log;
        Listener listener(log);
        bool spans = false;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1;
        gate.open(&window, {&listener}, [&] {
            log << QStringLiteral("handler");
            ranAfter = clock.elapsed();
            spans = window.size() == window.screen()->availableGeometry().size();
        });
        QVERIFY(gate.pending());
        QVERIFY(log.isEmpty()); // never inside the call that opens it

        QTRY_VERIFY_WITH_TIMEOUT(!gate.pending(), kTimeout);
        QCOMPARE(log, (QStringList{QStringLiteral("begins"), QStringLiteral("handler")}));
        QCOMPARE(wm.asks, asks);
        QCOMPARE(spans, spansAtRun);
        QCOMPARE(roundTrip.asked, 1);
        if (cutShort < 0) {
            QCOMPARE(cut.count(), 0);
        } else {
            QCOMPARE(cut.count(), 1);
            const auto state = static_cast<ActivationGate::State>(cutShort);
            QCOMPARE(cut.at(0).at(0).value<ActivationGate::State>(), state);
            QVERIFY2(ranAfter >= kShortBound, qPrintable(QString::number(ranAfter)));
        }
    }

    // Only the last activation asked for runs; a cancelled one never does.
    void laterActivationReplacesAnEarlierOne() {
        FakeWindowManager wm(FakeWindowManager::Kind::CannotTell);
        FakeRoundTrip roundTrip(true);
        FakeExposes exposes;
        ActivationGate gate(exposes, wm, roundTrip);
        QWindow first, second;
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first) && QTest::qWaitForWindowExposed(&second));
        QStringList ran;
        gate.open(&first, {}, [&] { ran << QStringLiteral("first"); });
        gate.open(&second, {}, [&] { ran << QStringLiteral("second"); });
        QTRY_VERIFY_WITH_TIMEOUT(!gate.pending(), kTimeout);
        QCOMPARE(ran, QStringList{QStringLiteral("second")});

        gate.open(&first, {}, [&] { ran << QStringLiteral("cancelled"); });
        gate.cancel();
        gate.open(&second, {}, [&] { ran << QStringLiteral("after"); });
        QTRY_VERIFY_WITH_TIMEOUT(!gate.pending(), kTimeout);
        QCOMPARE(ran, (QStringList{QStringLiteral("second"), QStringLiteral("after")}));
    }

    // A window that goes before its activation runs takes the activation with it.
    void windowGoneDropsItsActivation() {
        FakeWindowManager wm(FakeWindowManager::Kind::NeverMaximizes);
        FakeRoundTrip roundTrip(true);
        FakeExposes exposes;
        ActivationGate gate(exposes, wm, roundTrip);
        auto window = std::make_unique<QWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        gate.madeMaximized(window.get());
        bool ran = false;
        gate.open(window.get(), {}, [&] { ran = true; });
        QTest::qWait(0);
        window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!gate.pending(), kTimeout);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(ActivationGateTest)
#include "test_activationgate.moc"
