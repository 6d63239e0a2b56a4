#pragma once
// The service objects: created on first use, alive until the process ends.
// Declared here so that every layer can name them; the device layer, which
// owns their classes, makes them (device/Services.cpp).

class CDatabase;
class CCommsManager;
class CTextManager;

CDatabase& gDatabase();
CCommsManager& gCommsManager();
CTextManager& gTextManager();
