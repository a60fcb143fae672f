// The CPU-drawn shadow: a shape that changes size is drawn from a small
// template in nine pieces, and must look like the shadow blurred at full size.
#include "platform/SoftShadow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QtTest>

class TestShadow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ninePiecesMatchTheFullBlur_data()
    {
        QTest::addColumn<QSizeF>("shape");
        QTest::addColumn<qreal>("corner");
        QTest::addColumn<qreal>("blur");
        QTest::newRow("bar") << QSizeF(600, 47) << 10.0 << 10.0;
        QTest::newRow("card") << QSizeF(240, 140) << 20.0 << 8.0;
        QTest::newRow("square panel") << QSizeF(221, 655) << 0.0 << 6.0;
        QTest::newRow("smaller than the template") << QSizeF(30, 20) << 5.0 << 10.0;
    }
    void ninePiecesMatchTheFullBlur()
    {
        QFETCH(QSizeF, shape);
        QFETCH(qreal, corner);
        QFETCH(qreal, blur);
        QQuickItem parent;
        QQuickItem source(&parent);
        source.setSize(shape);
        SoftShadow shadow(&parent);
        shadow.setSource(&source);
        shadow.setRadius(blur);
        shadow.setCornerRadius(corner);
        shadow.setColor(Qt::black);
        QCOMPARE(shadow.size(), shape + QSizeF(2 * blur, 2 * blur));

        QImage drawn(shadow.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            shadow.paint(&painter);
        }
        const QImage full = SoftShadow::Render(shape, corner, blur, Qt::black, 1.0);
        QCOMPARE(full.size(), drawn.size());
        int worst = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(full.pixel(x, y)) - qAlpha(drawn.pixel(x, y))));
        }
        QVERIFY2(worst <= 12, qPrintable(QStringLiteral("alpha differs by %1").arg(worst)));
        // The middle of the shape is fully shadowed, the outer corner not at all.
        QCOMPARE(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 255);
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    }
};

QTEST_MAIN(TestShadow)
#include "tst_shadow.moc"
