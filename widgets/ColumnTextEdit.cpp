/*
 * Keeps a line edit from accepting text its database column could not take, and remembers the
 * reason for the last refusal so that callers can ask for it.
 */
#include "widgets/ColumnTextEdit.h"

#include "data/ColumnText.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QValidator>

namespace vz {

namespace {

class TColumnTextValidator : public QValidator
{
public:
    TColumnTextValidator(QLineEdit* edit, QString caption, int maxLength, bool secret)
        : QValidator(edit)
        , FEdit(edit)
        , FCaption(std::move(caption))
        , FMaxLength(maxLength)
        , FSecret(secret)
    {
    }

    // Invalid, not Intermediate, makes the edit drop the change and keep its previous text.
    State validate(QString& input, int&) const override
    {
        const QString problem = ColumnTextProblem(FCaption, input, FMaxLength, FSecret);
        if (problem.isEmpty())
            return Acceptable;
        FLastRefusal = problem;
        // A hidden edit has no place on screen for the tip, so there the refusal is only stored.
        if (FEdit && FEdit->isVisible())
            QToolTip::showText(FEdit->mapToGlobal(QPoint(0, FEdit->height())), problem, FEdit, QRect(), 5000);
        return Invalid;
    }

    QPointer<QLineEdit> FEdit;
    QString FCaption;
    int FMaxLength;
    bool FSecret;
    mutable QString FLastRefusal;
};

} // namespace

void LimitToColumn(QLineEdit* edit, const QString& caption, int maxLength, bool secret)
{
    edit->setValidator(new TColumnTextValidator(edit, caption, maxLength, secret));
}

QString LastColumnRefusal(const QLineEdit* edit)
{
    // The cast gives null for a missing or different validator, which yields an empty text.
    const auto* validator = dynamic_cast<const TColumnTextValidator*>(edit->validator());
    return validator ? validator->FLastRefusal : QString();
}

} // namespace vz
