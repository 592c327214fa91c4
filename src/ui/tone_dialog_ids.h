// Control ids of the parameter dialog (template 102). Plain macros so that a
// resource script can include this file too.
#ifndef KESTRANE_TONE_DIALOG_IDS_H
#define KESTRANE_TONE_DIALOG_IDS_H

#define KESTRANE_TONE_DIALOG_ID 102

#define IDC_TONE_ZOOM_IN 1002
#define IDC_TONE_ZOOM_OUT 1003
#define IDC_TONE_PREVIEW 1007
#define IDC_TONE_ZOOM_LABEL 1008
#define IDC_TONE_OPTIONS_GROUP 1009
#define IDC_TONE_SCALE_LABEL 1010
#define IDC_TONE_SCALE_EDIT 1011
#define IDC_TONE_SCALE_SLIDER 1012
#define IDC_TONE_XPOS_LABEL 1013
#define IDC_TONE_XPOS_EDIT 1014
#define IDC_TONE_XPOS_SLIDER 1015
#define IDC_TONE_YPOS_LABEL 1016
#define IDC_TONE_YPOS_EDIT 1017
#define IDC_TONE_YPOS_SLIDER 1018
#define IDC_TONE_COARSENESS_SLIDER 1019
#define IDC_TONE_COARSENESS_EDIT 1020
#define IDC_TONE_COARSENESS_LABEL 1021
#define IDC_TONE_ANTIALIAS 1022
// Made when the dialog opens, in either language's template. The low byte of each
// is not zero, so that a command's wparam also reads as a render flag.
#define IDC_TONE_ZOOM_FIT 1023
#define IDC_TONE_ZOOM_ACTUAL 1025
#define IDC_TONE_SIZE_GRIP 1026

#endif
