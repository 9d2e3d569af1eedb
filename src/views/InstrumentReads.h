#pragma once

namespace tv {

class FlightHandler;
class FlightManager;

// What the read-outs read: the flight component of the aircraft being flown while a mission is
// flown (level state Ingame), else null. With no aircraft (none chosen, or an ID beyond the
// roster) the read-outs skip the frame and keep what they show.
FlightHandler* InstrumentFlight();
// The flight manager, while InstrumentFlight() is not null.
FlightManager* InstrumentManager();

}  // namespace tv
