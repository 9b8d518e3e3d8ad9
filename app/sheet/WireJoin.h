#pragma once
// What a new wire does to the names of the two nets it joins: one net has one
// kind and one name, so a wire joining a bit net to a byte net, or two nets
// whose names their blocks fix, is refused; otherwise the joined net's name
// is settled as the wire is made.

#include <functional>
#include <string>

class TOBauteil;

// Calls visit once for each element of the net of element, along the links a
// rename takes: node links, a pin's wire and its macro partner.
void VisitNet(const TOBauteil& element, const std::function<void(const TOBauteil&)>& visit);

// Whether a wire may join the net of start to the net of end (nil: open
// sheet). A refusal shows message 1 (the kinds differ) or 81 (a fixed name
// would have to change).
bool WireMayJoin(const TOBauteil& start, const TOBauteil* end);

// The name of the joined net: a name a block fixes on either net, else the
// start's, unless the start brings none (open or automatic) and the end has one.
std::string JoinedNetName(const TOBauteil& start, const TOBauteil* end);
