// Allan fault planes: which faults of the faces model show their planes, how the zones on
// them are coloured (zone or property colours), which zones are drawn, and the property
// level range inside or outside of which property colours show. The drawing is the faces
// display's; these are the ALLAN FAULT menu's choices. Main thread only.
#pragma once

#include <string>
#include <vector>

// The eligible faults of the faces model: its named fault surfaces (class 0), as surface
// indices in model order. Empty without a faces model.
std::vector<int> allanEligibleFaults();
int allanFaultCount();
// The faces model's property levels (the Allan slider's positions between "min" and "max").
const std::vector<double>& allanPropertyLevels();
// The display state from the shown surfaces: 1 every eligible fault shown, -1 some, 0
// none; kept in gFacesDisplaySettings (allanFaults and its surface list). Any shown plane
// switches fault colouring off.
int setAllanShownFaults(const std::vector<int>& shownSurfaces);

// The vue keywords: "allanfaults" (a switch; nothing without eligible faults) shows every
// fault or none; "allanlabels" shows exactly the faults named (case-blind), whatever else
// was shown. Both keep the ALLAN FAULT menu's range slider as it is.
void applyAllanFaultsSwitch(int on);
void applyAllanLabels(const std::vector<std::string>& names);
// The level index a property value falls at: 0 below the first level, count + 1 above the
// last, else i + 1 for the first level i whose value is at least the value.
int allanLevelIndexOfValue(double value);
// The range as a vue file sets it (lower, upper level index), the slider of a built menu
// moved along.
void setAllanLevelRange(int lower, int upper);

// The ALLAN FAULT menu's callbacks.
void onAllanFaultDisplay();
void onAllanPropertyColors();
void onAllanZoneDisplay();
void setAllanLevelMin(double value);
void setAllanLevelMax(double value);
void onAllanInside();
void onAllanOutside();
// The reset list; answers are read after "No more resets", a click outside resets nothing.
void onResetAllanFaults();
// Resets group 1..4 (fault display, property / zone colours, zone display, property
// display) without asking.
void resetAllanGroup(int group);
