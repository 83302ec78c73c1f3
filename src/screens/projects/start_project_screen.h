#pragma once
// The owner's form that starts a project, from the project list or from an
// approved quotation (then prefilled once from it). The choices are held as
// ids, so fetching the members or the standard steps again keeps them; one
// Idempotency-Key per opened form makes a repeated start the same request.
#include "api/models/people.h"
#include "api/models/plan.h"
#include "api/models/quotation.h"
#include "core/create_key.h"
#include "core/observable.h"
#include "data/readers.h"
#include "screens/projects/projects_rules.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <optional>

class ActionButton;
class Container;
class Loaded;
class ZdField;
class ZdText;

class StartProjectScreen : public Screen {
    Q_OBJECT
public:
    StartProjectScreen(Container &container, std::optional<QString> quotation, QWidget *parent = nullptr);
    ~StartProjectScreen() override;

    const StartProjectState &state() const { return state_; }
    std::optional<QString> quotationId() const { return quotation_; }
    ZdField *nameField() const { return name_; }
    ZdField *clientField() const { return client_; }
    ActionButton *startButton() const { return start_; }
    QWidget *quotationBox() const { return quotationBox_; }
    QWidget *checkerField() const { return checkerField_; }
    Loaded *stepsSection() const { return steps_; }
    // The key the next start goes with.
    QString startKey() const { return key_.value(); }

    void tapManager(const QString &id);
    void tapHelper(const QString &id);
    void tapStep(const QString &id);
    void setPoNotNeeded(bool on);
    QCoro::Task<void> pickChecker();
    QCoro::Task<void> start();

private:
    void follow();
    void prefill();
    void arrange();
    void renderQuotation();
    void renderPeople();
    void renderPo();
    void renderSteps();
    QString stepsShownKey() const;
    void renderFoot();
    void renderErrors();
    QWidget *stepsBody(const QList<StepTemplate> &steps);
    QWidget *stepRows(const QList<StepTemplate> &all, const QList<StepTemplate> &shown, bool withTrack);
    QList<Membership> members() const;
    QString me() const;

    Container &c_;
    std::optional<QString> quotation_;
    ReaderHandle<QList<Membership>> members_;
    ReaderHandle<QList<StepTemplate>> templates_;
    ReaderHandle<QuotationDetail> quotationReader_;
    StartProjectState state_;
    CreateKey key_;
    // What the steps section is drawn from beside the standard steps (stepsShownKey).
    Observable<QString> stepsShown_;

    QWidget *phoneHolder_ = nullptr;
    QWidget *wideHolder_ = nullptr;
    QPointer<QWidget> quotationBox_, peopleBox_, poBox_, leftColumn_, checkerField_;
    QPointer<ZdField> name_, client_;
    QPointer<ZdText> managerNote_, helpersNote_, checkerNote_;
    Loaded *steps_ = nullptr;
    ActionButton *start_ = nullptr;
    std::optional<bool> wideFoot_;
    std::optional<bool> wideLaidOut_;
};
