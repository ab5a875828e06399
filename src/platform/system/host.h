#pragma once

#include <QString>

// The computer the program runs on and what is installed on it.

QString GetComputerName();
// The first address the computer's own name resolves to; empty when it does not resolve
// or resolves to a loopback address.
QString GetLocalIP();

// 4 (running) when the service answers, else 0. "Spooler" is the printing system's
// scheduler; a service of another computer, or one this system does not know, gives 0.
int GetServiceState(const QString& machineName, const QString& serviceName);

// Whether a word processor that renders .docx is installed (LibreOffice's soffice), and
// whether WPS Office is.
bool IsWordInstalled();
bool IsWpsInstalled();
