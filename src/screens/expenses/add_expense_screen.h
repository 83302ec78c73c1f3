#pragma once
// The form for money a member spent for the company out of their own pocket: how
// much, when, what for, the project and at most one receipt, sent to the CEO.
#include "api/models/project.h"
#include "core/api_error.h"
#include "core/create_key.h"
#include "core/upload_file.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

#include <QDateTime>
#include <QPointer>
#include <optional>

class ActionButton;
class Container;
class PickerField;
class ZdField;
class ZdText;

class AddExpenseScreen : public Screen {
    Q_OBJECT
public:
    AddExpenseScreen(Container &container, std::optional<QString> project, QWidget *parent = nullptr);
    ~AddExpenseScreen() override;

    ZdField *amountField() const { return amount_; }
    ZdField *descriptionField() const { return description_; }
    PickerField *dayPicker() const { return dayPicker_; }
    PickerField *projectPicker() const { return projectPicker_; }
    ZdText *dayError() const { return dayError_; }
    ActionButton *sendButton() const { return send_; }
    QWidget *receiptCard() const { return receiptCard_; }
    QWidget *chooseFileButton() const { return chooseFile_; }

    QDateTime day() const { return day_; }
    void setDay(const QDateTime &day);
    std::optional<QString> projectId() const { return project_; }
    void setProjectId(std::optional<QString> id);
    std::optional<UploadFile> receipt() const { return receipt_; }
    void setReceipt(std::optional<UploadFile> file);
    const std::optional<ApiError> &error() const { return error_; }

    // The shown project's name, or "Not for a project".
    QString projectText() const;

    QCoro::Task<void> pickTheDay();
    QCoro::Task<void> pickTheProject();
    QCoro::Task<void> chooseAFile();
    QCoro::Task<void> send();

private:
    const Project *shownProject() const;
    void renderDay();
    void renderProject();
    void renderReceipt();
    void renderErrors();

    Container &c_;
    ReaderHandle<QList<Project>> projects_;
    QDateTime day_; // starts at the company's day when the form opens
    std::optional<QString> project_;
    std::optional<UploadFile> receipt_;
    std::optional<ApiError> error_;
    CreateKey key_; // one expense per form, however often a lost answer is sent again

    QPointer<ZdField> amount_, description_;
    QPointer<QWidget> dayBox_, projectBox_, receiptBox_;
    QPointer<PickerField> dayPicker_, projectPicker_;
    QPointer<ZdText> dayError_;
    QPointer<QWidget> receiptCard_, chooseFile_;
    ActionButton *send_ = nullptr;
};
