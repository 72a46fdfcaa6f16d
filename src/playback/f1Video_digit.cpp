// Digitising on the video window. Placeholders until digitising is built: it
// never starts, so no step stores or draws points and closing asks nothing.
#include "playback/f1Video.h"

struct f1Video::Digitising {};

void f1Video::DigitisingDeleter::operator()(Digitising* d) const { delete d; }

void f1Video::cmdDigIt_Click(int Index) { (void)Index; }

void f1Video::SaveFrame() {}

void f1Video::SaveRower() {}

bool f1Video::DigitDataChanged() const { return false; }

void f1Video::ShowDigitFrame() {}

void f1Video::DrawDigitMarks(QPainter& p) { (void)p; }

void f1Video::picVideoWindow_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Button, (void)Shift, (void)X, (void)Y;
}

void f1Video::picVideoWindow_MouseMove(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Button, (void)Shift, (void)X, (void)Y;
}

void f1Video::picVideoWindow_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Button, (void)Shift, (void)X, (void)Y;
}
