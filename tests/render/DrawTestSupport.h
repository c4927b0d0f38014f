#pragma once

// Shared helpers of the drawing tests: a headless Qt application for fonts, a white page image and
// a QPainter canvas over it.

#include "render/DrawContext.h"
#include "render/PainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace tunola::test {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "tunola-test";
            static char* argv[] = { name, nullptr };
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

inline ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A page picture with a painter canvas as the screen target of its own drawing context.
struct Page {
    explicit Page(int width = 400, int height = 300)
        : image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<PainterCanvas>(*painter);
        dc.setScreen(canvas.get());
    }
    // Finishes the painting and returns the picture.
    QImage finish()
    {
        painter.reset();
        return image;
    }

    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterCanvas> canvas;
    DrawContext dc;
};

inline int inkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

} // namespace tunola::test
