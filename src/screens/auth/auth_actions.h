#pragma once
// The writes of the gate screens: joining or starting a company, the codes
// sent by mail, making an account and setting a new password. Each takes its
// inputs by value and ends in the session's own reload or sign-in.
#include "screens/auth/gate_services.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

class CreateKey;
class ZdField;

QCoro::Task<void> reloadSession(GateServices s);
QCoro::Task<void> signOutOf(GateServices s);
// Asks to join with the code in the field; the field is emptied once the request is in.
QCoro::Task<void> askToJoin(GateServices s, QPointer<ZdField> code);
// Starts a company of the name in the field; a press after a lost answer repeats the same start.
QCoro::Task<void> startCompany(GateServices s, QPointer<ZdField> name, std::shared_ptr<CreateKey> key);
QCoro::Task<void> sendRegisterCode(GateServices services, QString email);
// The code first: a refused code ends there, before any account is made.
QCoro::Task<void> verifyAndRegister(GateServices services, QString email, QString code, QString name, QString password,
                                    QString company, bool join);
QCoro::Task<void> sendResetCode(GateServices services, QString email);
// The new password is in force once the reset answered; signing in may still fail on its own.
QCoro::Task<void> resetAndSignIn(GateServices services, QString email, QString code, QString password);
