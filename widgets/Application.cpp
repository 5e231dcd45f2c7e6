#include "widgets/Application.h"

#include "data/Error.h"
#include "widgets/VZTaskDialog.h"

#include <QDebug>

namespace vz {

bool DeliverGuarded(const std::function<bool()>& deliver, const std::function<void(const QString& text)>& showError)
{
    QString text;
    try {
        return deliver();
    } catch (const Error& e) {
        text = e.Message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    qWarning().noquote() << "Yakalanmamış hata:" << text;
    // While the box is open its own events are delivered here too: one that fails again (a paint that
    // always fails) is only logged, so boxes never pile up.
    static bool showing = false;
    if (showing)
        return false;
    showing = true;
    // An error of the error box itself must not end the program either.
    try {
        showError(text + QStringLiteral("\r\n\r\nBu işlem tamamlanamadı; program çalışmaya devam ediyor."));
    } catch (...) {
    }
    showing = false;
    return false;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); }, &ShowUncaughtError);
}

void ShowUncaughtError(const QString& text)
{
    TVZTaskDialog dialog;
    dialog.SetInst(QStringLiteral("Hata"));
    dialog.SetContent(text);
    dialog.SetButtons(QStringLiteral("Kapat"));
    dialog.Execute();
}

} // namespace vz
