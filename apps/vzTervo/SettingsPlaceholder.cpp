/*
 * Builds a small dialog saying that the settings window is absent and whether the back-office
 * module was made; the module pointer is only tested for null.
 */
#include "SettingsPlaceholder.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QDialog* CreateSettingsPlaceholder(vz::TvzUniversalDataMod* module)
{
    // No parent, so whoever receives the window must delete it; its layout, label and button go
    // with it.
    auto* window = new QDialog;
    window->setWindowTitle(QStringLiteral("Ayarlar"));
    window->resize(640, 240);
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(QStringLiteral("Ayarlar penceresi bu derlemede henüz yok.\n")
            + (module ? QStringLiteral("Arka ofis modülü oluşturuldu.")
                      : QStringLiteral("Arka ofis modülü oluşturulamadı.")),
        window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    auto* close = new QPushButton(QStringLiteral("Kapat"), window);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
    layout->addWidget(close);
    return window;
}
