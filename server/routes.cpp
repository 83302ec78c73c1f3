// Every area's routes, in one list: a new area adds its file (task_routes.cpp ...)
// with an add...Routes function, declares it in router.h and calls it here.
#include "router.h"

void addAllRoutes(StandinRouter &router) {
    addAuthRoutes(router);
    addOrgRoutes(router);
    addMemberRoutes(router);
    addFileRoutes(router);
    addProjectRoutes(router);
    addProjectChangeRoutes(router);
    addMeetingRoutes(router);
    addProjectStartRoutes(router);
    addStepTemplateRoutes(router);
    addListAndMoneyRoutes(router);
    addTaskRoutes(router);
    addTaskWriteRoutes(router);
    addTaskCreateRoutes(router);
    addOfficeRoutes(router);
    addPurchaseRoutes(router);
    addQuotationRoutes(router);
    addExpenseRoutes(router);
    addInboxRoutes(router);
    addNumbersRoutes(router);
    addSettingsRoutes(router);
    addStepRoutes(router);
}
