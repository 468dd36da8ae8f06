#pragma once
#include <initializer_list>
#include <string>

#include "bundle/model/OleDateTime.h"
#include "foundation/xml/XMLDoc.h"

// Small helpers shared by the bundle records' element readers and writers.

// Builds a scratch bundle document from a template and walks from its root down the names;
// a null node when a level is missing. The node keeps its scratch document alive.
XmlNodePtr BuildTemplateElement(const char* strTemplate, std::initializer_list<const char*> path);

// The first child element of that name, or null.
XmlNodePtr ChildElement(const XmlNodePtr& node, const char* name);
// The text of the named child; empty when there is none.
std::string ChildText(const XmlNodePtr& node, const char* name);
// Sets the text of the named child when it exists.
void PutChildText(const XmlNodePtr& node, const char* name, const std::string& text);

// Decimal text as written with "%d", and its reading as atol does (empty or bad text: 0).
std::string IntText(long value);
long TextToLong(const std::string& text);

// The six attributes of a DateTime element: a date valid when they form one.
OleDateTime ReadDateTime(const XmlNodePtr& dateTime);
// Writes the six fields (-1 for those an invalid date cannot give).
void WriteDateTime(const XmlNodePtr& dateTime, const OleDateTime& date);
