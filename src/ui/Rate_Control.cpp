/*
 * Joins two content-set strings into a store link and hands it to the platform's URL opener when
 * the bound button operation runs.
 */
#include "ui/Rate_Control.h"

#include "platform/app/UrlOpener.h"
#include "platform/core/Reflect.h"

KB_DEFINE_COMPONENT(Rate_Control, "Rate_Control")
void Rate_Control::describe(kb::TypeBuilder<Rate_Control>& t) {
  t.field("storeAddress", &Rate_Control::storeAddress)
      .field("applicationId", &Rate_Control::applicationId)
      .op("btnRate", &Rate_Control::btnRate);
}

// The parts are joined as they stand; no separator is added.
std::string Rate_Control::rateLink() const { return storeAddress + "store/apps/details?id=" + applicationId; }

void Rate_Control::btnRate() { kb::openUrl(rateLink()); }
