// Links to reach a customer: the phone-number rule of click-to-chat links, the chat message that asks
// to confirm an order, and the "tel:" and click-to-chat links.
#pragma once

#include <string>

// A number as typed turned into the international digits of a click-to-chat link: the digits
// alone; "229" put in front of a national number (neither "+" nor "229" at its start).
std::string numeroPourWhatsApp(const std::string& telephone);

// The chat message that asks the customer to confirm their order.
std::string messageConfirmation(const std::string& etablissement, const std::string& prenom,
                                const std::string& reference);

// The links of the two buttons: "tel:" with the number without its spaces, and the click-to-chat
// link with the confirmation message as its "text" parameter.
std::string lienAppel(const std::string& telephone);
std::string lienWhatsApp(const std::string& telephone, const std::string& message);
// The click-to-chat link alone, without a message.
std::string lienWhatsApp(const std::string& telephone);
