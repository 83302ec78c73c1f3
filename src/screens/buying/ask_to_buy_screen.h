#pragma once
// The form in which a member asks to buy something, or changes a request that
// was sent back. Fills itself once from the project's list lines or from the
// request being changed; after that its fields belong to the user.
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "core/api_error.h"
#include "core/create_key.h"
#include "data/readers.h"
#include "ui/kit/field.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class ActionButton;
class Container;
class Loaded;
class ZdField;
class ZdText;
class QVBoxLayout;

class AskToBuyScreen : public Screen {
    Q_OBJECT
public:
    // One row of the form.
    struct Item {
        QPointer<ZdField> name, howMany, amount;
        std::optional<QString> lineId;
        QPointer<QWidget> row;
        QPointer<QWidget> labels; // "How many" and "Amount", on the first row only
        QPointer<QWidget> remove;

        qint64 value() const;
        QPair<QString, QString> quantityAndUnit() const;
        bool counts() const;
    };

    AskToBuyScreen(Container &container, std::optional<QString> project, QStringList lines, std::optional<QString> edit,
                   QWidget *parent = nullptr);
    ~AskToBuyScreen() override;

    bool filled() const { return filled_; }
    Loaded *gate() const { return gate_; }
    QString kind() const { return kind_; }
    void setKind(const QString &kind);
    std::optional<QString> projectId() const { return project_; }
    void chooseProject(const QString &id);
    const QList<Item> &items() const { return items_; }
    void addItem();
    void removeItem(int index);
    ActionButton *sendButton() const { return send_; }
    ZdText *countText() const { return count_; }
    ZdText *totalText() const { return total_; }
    QWidget *pickLink() const { return pickLink_; }
    ZdField *vendorField() const { return vendor_; }
    ZdField *noteField() const { return note_; }
    ZdField *linkField() const { return link_; }
    ZdText *projectError() const { return projectError_; }
    ZdText *linesError() const { return linesError_; }
    ZdText *neededByError() const { return neededError_; }
    bool moreOpen() const { return moreOpen_; }
    void setMoreOpen(bool open);
    // The needed-by choice: "", "today", "tomorrow", "week" or "pick", and its day.
    QString neededChoice() const { return choice_; }
    std::optional<QDate> neededBy() const { return neededBy_; }
    void tapWhen(const QString &choice);
    const std::optional<ApiError> &error() const { return error_; }
    // The body as it would be sent now.
    QJsonObject body(bool change) const;

    // The day counted as today (tests fix it).
    void setToday(const QDate &today) { today_ = today; }

    QCoro::Task<void> pickFromList();
    QCoro::Task<void> send();

private:
    void follow();
    void bindMaterials();
    void tryFill();
    void fillFromRequest(const PurchaseDetail &r);
    Item makeItem(const QString &name, const QString &howMany, const QString &amount, std::optional<QString> lineId);
    Item fromLine(const MaterialLine &line);
    QList<MaterialLine> pickable() const;
    QWidget *buildForm();
    void arrange();
    void renderKind();
    void renderItems();
    void renderWhen();
    void renderFoot();
    void renderErrors();
    void renderTexts();
    void showForm();

    Container &c_;
    std::optional<QString> routeProject_;
    QStringList lines_;
    std::optional<QString> edit_;
    ReaderHandle<QList<Project>> projects_;
    ReaderHandle<QList<MaterialLine>> materials_;
    ReaderHandle<PurchaseDetail> request_;
    std::shared_ptr<Observable<QString>> ceo_;
    QString boundMaterials_;

    QString kind_ = QStringLiteral("project");
    std::optional<QString> project_;
    QList<Item> items_;
    QString choice_;
    std::optional<QDate> neededBy_;
    bool moreOpen_ = false;
    bool filled_ = false;
    std::optional<ApiError> error_;
    CreateKey key_; // one new request per form, however often a lost answer is sent again
    QDate today_; // the company's day when the form opened
    QString vendorInit_, noteInit_, linkInit_; // a changed request's texts until the fields exist

    Loaded *gate_ = nullptr;
    QPointer<QWidget> form_;
    QPointer<QWidget> forBox_, whatBox_, whenBox_, noteBox_, moreBox_;
    QPointer<QWidget> kindTiles_, projectBox_, itemsBox_, whenChips_, moreBody_;
    QPointer<QVBoxLayout> itemsLayout_;
    QPointer<QWidget> pickLink_;
    QPointer<QWidget> pickHolder_;
    QPointer<ZdText> projectError_, linesError_, neededError_, noteTitle_, count_, total_;
    QPointer<ZdField> vendor_, note_, link_;
    QPointer<QWidget> moreMark_;
    ActionButton *send_ = nullptr;
    bool twoColumns_ = false;
    QPointer<QWidget> foot_;
    QList<QWidget *> laidOut_;
};
