#pragma once

#include <QApplication>
#include <functional>

namespace vz {

// Delivers one event through `deliver`. An error a window's handler lets through (a database refusal,
// a full disk) goes to `showError` in Turkish and the event counts as not handled: the program and its
// windows stay, instead of the process ending on an uncaught exception.
bool DeliverGuarded(const std::function<bool()>& deliver, const std::function<void(const QString& text)>& showError);

// The application object of the suite's programs: every event goes through DeliverGuarded, its
// errors to the suite's error box ("Hata").
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The suite's error box for an error nobody else caught.
void ShowUncaughtError(const QString& text);

} // namespace vz
