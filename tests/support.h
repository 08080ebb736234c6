// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/messagebox.h"
#include "surface/surface.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Records every message instead of showing a modal box; onShow runs while the "box is open".
class MessageRecorder : public MessageBox {
public:
    void show(const QString &text) override {
        texts << text;
        if (onShow)
            onShow(text);
    }
    QStringList texts;
    std::function<void(const QString &)> onShow;
};

// A surface that keeps the exact operations handed to it.
class RecordingSurface : public Surface {
public:
    struct Op {
        enum Kind { Point, Line, Clear } kind;
        float x1, y1, x2, y2;
        std::optional<int> colour;
        int penWidth;
        PenStyle penStyle;
    };

    // The client area in centimetres that selecting that unit gives.
    explicit RecordingSurface(float widthCm = 33.87f, float heightCm = 27.09f)
        : widthCm_(widthCm), heightCm_(heightCm) {}

    void selectUnit(Unit unit) override {
        unit_ = unit;
        if (unit == Unit::Centimetre) {
            width_ = widthCm_;
            height_ = heightCm_;
        }
    }
    void setScaleWidth(float w) override { width_ = w; }
    void setScaleHeight(float h) override { height_ = h; }
    float scaleWidth() const override { return width_; }
    float scaleHeight() const override { return height_; }
    void setPenWidth(int w) override { penWidth = w; }
    void setPenStyle(PenStyle s) override { penStyle = s; }
    void point(float x, float y, int colour) override {
        ops.push_back({Op::Point, x, y, x, y, colour, penWidth, penStyle});
    }
    void line(float x1, float y1, float x2, float y2, std::optional<int> colour) override {
        ops.push_back({Op::Line, x1, y1, x2, y2, colour, penWidth, penStyle});
    }
    void clear() override { ops.push_back({Op::Clear, 0, 0, 0, 0, {}, penWidth, penStyle}); }

    std::vector<Op> of(Op::Kind kind) const {
        std::vector<Op> out;
        for (const Op &op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }

    std::vector<Op> ops;
    int penWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    Unit unit_ = Unit::UserDefined;

private:
    float widthCm_, heightCm_;
    float width_ = 0, height_ = 0;
};

// Qt's offscreen platform says on every raise() of a window that it cannot, and the shell raises
// each screen it shows. Installed over the test log's own handler, once, and keeps every other
// message.
inline void quietOffscreen() {
    static QtMessageHandler testLog = nullptr;
    if (testLog != nullptr)
        return;
    testLog = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                        const QString &text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support ")))
            return;
        testLog(type, context, text);
    });
}

// How many pixels of the image have the colour; alpha is left out.
inline int countColour(const QImage &image, QRgb colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (row[x] & 0xffffff) == (colour & 0xffffff);
    }
    return n;
}

// Lets queued activations and window-system events through.
inline void settle(int rounds = 5) {
    for (int k = 0; k < rounds; ++k)
        QCoreApplication::processEvents();
}
