#pragma once
// The example plan made buildable: its gates' free inputs on PORTB pins, their
// free outputs on RD.0.
void WirePortsToFreePins();
