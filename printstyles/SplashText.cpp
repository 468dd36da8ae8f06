/*
 * Assigns the CRgsObject part and then the text, skipping self-assignment.
 */
#include "printstyles/SplashText.h"

CSplashText& CSplashText::operator=(const CSplashText& source) {
    if (this != &source) {
        CRgsObject::operator=(source);
        m_strText = source.m_strText;
    }
    return *this;
}
