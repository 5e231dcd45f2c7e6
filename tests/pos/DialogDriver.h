#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

// Runs `step` on the modal window once it is shown (the opening routine is blocked in exec until
// the step closes the window), and optionally saves a picture of it under /tmp for a look.
template <class Form> void whenShown(std::function<void(Form&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        step(*form);
        if (form->isVisible())
            form->reject();
    });
}

// Saves a picture of `w` when VZ_GRAB_FOLDER is set.
inline void grabWindow(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("VZ_GRAB_FOLDER");
    if (!folder.isEmpty())
        w.grab().save(folder + '/' + name + ".png");
}

// Types `text` into `w` key by key as a keyboard with Turkish letters does (QTest's own typing knows
// only ASCII).
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}
