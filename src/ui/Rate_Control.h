#pragma once
// Rate_Control: the rate button. It opens the game's page in the app store: the store's web address,
// then "store/apps/details?id=", then the application's identifier (both settings of the button).

#include <string>

#include "game/Constants.h"
#include "platform/core/Behaviour.h"

class Rate_Control : public kb::Behaviour {
  KB_COMPONENT(Rate_Control, kb::Behaviour)
 public:
  /// Carries the other platform's rating link (not read here).
  Constants cons;
  /// The app store's web address, ending in '/'.
  std::string storeAddress = "https://play.google.com/";
  /// The application's identifier as the store knows it.
  std::string applicationId = "com.kerbside.game";

  /// The link btnRate opens.
  std::string rateLink() const;
  void btnRate();
};
