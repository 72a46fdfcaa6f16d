// The performance monitor window: "Initialise" sets up the link and the
// monitor, "Start Polling" polls it every 20 ms, "Shutdown" ends the link.
// Each poll line goes on top of the stroke-state box when the stroke state
// changed and on top of the stroke-statistics box when the statistics did.
// No menu command opens this window.
#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class fPMI : public QWidget {
    Q_OBJECT
public:
    explicit fPMI(QWidget* parent = nullptr);

    // The boxes' texts exactly as kept (lines end with CR LF, newest first).
    const QString& Text1Text() const { return mText1; }
    const QString& Text2Text() const { return mText2; }

    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;
    QTimer* Timer1 = nullptr;
    QPlainTextEdit *Text1 = nullptr, *Text2 = nullptr;

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    // Puts the message and CR LF before the box's text.
    void addLine(QPlainTextEdit* box, QString& text, const QString& message);

    QString mText1, mText2;
};
