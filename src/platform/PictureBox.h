// A drawing surface that keeps what is drawn on it (a persistent canvas) and
// draws in its own coordinate system: twips, pixels or a user scale set with
// Scale(). Colours are packed numbers (see VbColor.h). Every graph draws here.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <vector>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum ScaleModes { UserScale = 0, Twips = 1, Pixels = 3 };
    enum BoxKind { NoBox, Box, BoxFilled };

    explicit PictureBox(QWidget* parent = nullptr);

    // Canvas in pixels; its size follows the widget's size, keeping what was drawn.
    const QImage& Image() const { syncCanvas(); return mImage; }

    // Coordinate system.
    void Scale(double x1, double y1, double x2, double y2);
    void SetScaleMode(int mode);
    int ScaleMode() const { return mScaleMode; }
    double ScaleLeft() const { syncCanvas(); return mScaleLeft; }
    double ScaleTop() const { syncCanvas(); return mScaleTop; }
    double ScaleWidth() const { syncCanvas(); return mScaleWidth; }
    double ScaleHeight() const { syncCanvas(); return mScaleHeight; }
    void SetScaleLeft(double v);
    void SetScaleTop(double v);
    void SetScaleWidth(double v);
    void SetScaleHeight(double v);
    // Twips per pixel (1440 / logical DPI; 15 at 96 DPI).
    double TwipsPerPixel() const;
    // Conversions between the current scale and canvas pixels.
    double PixelX(double x) const;
    double PixelY(double y) const;
    double UserX(double px) const;
    double UserY(double py) const;

    // Drawing state.
    uint32_t ForeColor = 0;           // black
    uint32_t BackColor = 0xFFFFFF;    // white
    uint32_t FillColor = 0;
    int FillStyle = 1;                // 0 solid, 1 transparent
    int DrawWidth = 1;                // pixels
    double CurrentX = 0;
    double CurrentY = 0;
    void SetFontSize(double points);
    double FontSize() const;
    void SetFontBold(bool bold);

    // Drawing calls, in the current scale; a colour of -1 means ForeColor.
    void Cls();
    void Line(double x1, double y1, double x2, double y2, int64_t color = -1, BoxKind box = NoBox);
    void LineTo(double x2, double y2, int64_t color = -1);
    void Circle(double x, double y, double radius, int64_t color = -1);
    void PSet(double x, double y, int64_t color = -1);
    uint32_t Point(double x, double y) const;
    // Writes text with its top-left at (CurrentX, CurrentY). With newline the
    // position moves to the start of the next line, otherwise behind the text.
    void Print(const QString& text, bool newline = true);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text = QStringLiteral("X")) const;
    // Draws a picture stretched over a rectangle in the current scale.
    void PaintPicture(const QImage& img, double x, double y, double w, double h);

    // Fast pixel-level calls: a polyline in ForeColor and DrawWidth, text at a pixel position.
    void Polyline(const std::vector<QPoint>& pts);
    void TextOut(int x, int y, const QString& text);

signals:
    // Mouse events in the current scale; button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Resized();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void resetScaleToMode() const;
    // A hidden widget gets its resize event only when shown: follow size() before every use.
    void syncCanvas() const;
    QColor colorOf(int64_t c) const;
    // Has the part of the widget over `drawn` (canvas pixels, drawn with a pen
    // `pen` pixels wide) repainted.
    void changed(const QRectF& drawn, int pen);
    void emitMouse(QMouseEvent* e, int which);

    mutable QImage mImage;
    int mScaleMode = Twips;
    mutable double mScaleLeft = 0, mScaleTop = 0, mScaleWidth = 1, mScaleHeight = 1;
    QFont mFont;
};
