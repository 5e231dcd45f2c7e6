/*
 * Builds the message shown when a serial port fails. The error code is combined with what the file
 * system says about the path at that moment, which gives a cause; the cause selects a Turkish
 * sentence, to which the caller's advice and the system's own text are added. The overload taking
 * a port object derives the arguments from it and calls the other. Nothing here opens or changes
 * the port.
 */
#include "fiscal/SerialPortProblem.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal {

namespace {

enum class Cause
{
    InUse,
    Missing,
    NoPermission,
    NotSerial,
    NotResponding,
    WriteFailed,
    ReadFailed,
    TimedOut,
    NotOpen,
    Other
};

struct PathState
{
    bool Exists = false;
    bool CharDevice = false;
    bool Accessible = false; // this user may read and write it
};

// On an empty path or a failed stat every flag stays false, so causeOf treats a path it cannot
// reach as one that does not exist.
PathState stateOf(const QString& path)
{
    PathState s;
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0)
        return s;
    s.Exists = true;
    s.CharDevice = S_ISCHR(info.st_mode);
    s.Accessible = ::access(native.constData(), R_OK | W_OK) == 0;
    return s;
}

Cause causeOf(QSerialPort::SerialPortError error, const PathState& path)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        // A path that exists but is an ordinary file or folder points to a wrong setting rather
        // than an unplugged device, so it gets a different text.
        return path.Exists && !path.CharDevice ? Cause::NotSerial : Cause::Missing;
    case QSerialPort::PermissionError:
        // The system says the same for a port another program holds (its lock or its exclusive open) and
        // for a device this user may not use; only the latter is closed to this user.
        return path.Exists && !path.Accessible ? Cause::NoPermission : Cause::InUse;
    case QSerialPort::OpenError:
        return Cause::InUse;
    case QSerialPort::UnsupportedOperationError:
        return Cause::NotSerial;
    case QSerialPort::ResourceError:
        return Cause::NotResponding;
    case QSerialPort::WriteError:
        return Cause::WriteFailed;
    case QSerialPort::ReadError:
        return Cause::ReadFailed;
    case QSerialPort::TimeoutError:
        return Cause::TimedOut;
    case QSerialPort::NotOpenError:
        return Cause::NotOpen;
    default:
        // Codes without a case of their own, such as UnknownError, do not tell the cause, so the
        // state of the path decides.
        if (!path.Exists)
            return Cause::Missing;
        if (!path.CharDevice)
            return Cause::NotSerial;
        return Cause::Other;
    }
}

QString reasonText(Cause cause, const QString& port)
{
    // Has no full stop, because one text goes on with "ve tekrar deneyin" and the others add the
    // stop themselves.
    const QString checkDevice = QStringLiteral("Cihazın açık ve kablosunun takılı olduğunu kontrol edin");
    switch (cause) {
    case Cause::InUse:
        return QStringLiteral("%1 seri portu başka bir program tarafından kullanılıyor. Portu kullanan programı "
                              "kapatın ya da ayarlardan bu cihazın takılı olduğu başka bir port seçin.")
            .arg(port);
    case Cause::Missing:
        return QStringLiteral("%1 seri portu bu bilgisayarda bulunamadı. Cihazın takılı olduğunu ve ayarlardaki "
                              "port adının doğru olduğunu kontrol edin.")
            .arg(port);
    case Cause::NoPermission:
        return QStringLiteral("%1 seri portunu kullanma izniniz yok. Bu kullanıcıya portu okuma ve yazma izni "
                              "verilmesi için (Linux'ta \"dialout\" grubu) sistem yöneticinize başvurun.")
            .arg(port);
    case Cause::NotSerial:
        return QStringLiteral("%1 bir seri port değil. Ayarlardaki port adını kontrol edin.").arg(port);
    case Cause::NotResponding:
        return QStringLiteral("%1 seri portundaki cihaz yanıt vermiyor ya da bağlantısı kesildi. %2.")
            .arg(port, checkDevice);
    case Cause::WriteFailed:
        return QStringLiteral("%1 seri portuna yazılamadı. %2.").arg(port, checkDevice);
    case Cause::ReadFailed:
        return QStringLiteral("%1 seri portundan okunamadı. %2.").arg(port, checkDevice);
    case Cause::TimedOut:
        return QStringLiteral("%1 seri portundaki cihaz zamanında yanıt vermedi. %2 ve tekrar deneyin.")
            .arg(port, checkDevice);
    case Cause::NotOpen:
        return QStringLiteral("%1 seri portu açık değil. İşlemi tekrar deneyin.").arg(port);
    // There is no default label, so a compiler that warns about unhandled enumerators points out a
    // new Cause that has no text.
    case Cause::Other:
        break;
    }
    return QStringLiteral("%1 seri portu kullanılamadı. Cihazı ve ayarlardaki port adını kontrol edin.").arg(port);
}

} // namespace

QString SerialPortProblem(QSerialPort::SerialPortError error, const QString& systemText, const QString& portName,
    const QString& path, const QString& advice)
{
    const QString name = portName.trimmed().isEmpty() ? path : portName.trimmed();
    // Both names appear only when they differ: COM1 on /dev/ttyS0 gives "COM1 (/dev/ttyS0)", while
    // a blank port name leaves just the path.
    const QString port = path.isEmpty() || path == name ? name : QStringLiteral("%1 (%2)").arg(name, path);
    QString text = reasonText(causeOf(error, stateOf(path)), port);
    if (!advice.isEmpty())
        text += QStringLiteral("\r\n") + advice;
    const QString detail = systemText.trimmed();
    // These two texts would tell the reader nothing, so they get no detail line.
    if (!detail.isEmpty() && detail != QLatin1String("Unknown error") && detail != QLatin1String("No error"))
        text += QStringLiteral("\r\nAyrıntı: ") + detail;
    return text;
}

QString SerialPortProblem(const QSerialPort& port, const QString& portName, const QString& advice)
{
    // The device a port name stands for, as the serial port class takes it: a path as it stands, a bare
    // name under /dev.
    const QString name = port.portName();
    // ttyUSB0 becomes /dev/ttyUSB0, while /dev/ttyS0 stays as it is. An empty name stays empty, so
    // that stateOf does not examine the /dev folder itself.
    const bool isPath = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./"))
        || name.startsWith(QLatin1String("../"));
    const QString path = isPath || name.isEmpty() ? name : QStringLiteral("/dev/") + name;
    // The error is read from the port at this point, so the call has to come before clearError or
    // another operation replaces it.
    return SerialPortProblem(port.error(), port.errorString(), portName, path, advice);
}

} // namespace fiscal
