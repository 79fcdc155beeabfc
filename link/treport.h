#pragma once

#include <QtGlobal>

// Which counters a statistics window asks the worker to poll: the whole
// controller (index 0), an IP channel (0..7) or a radio interface (0..1).
enum class ReportKind : quint8 { General = 0, Channel = 1, Radio = 2 };

// Latest counters of the controller, in host order. The worker writes a block
// while it holds all permits of the report gate; readers take one permit.

struct TReportCpu
{
    quint32 runTime;
    quint32 idleCount;
    quint32 errEth;
    quint32 errIp;
    quint32 errUdp;
    quint32 errLink;
    quint32 errCrc;
    quint32 overrun;
    quint32 ovrEth;
    quint32 txPackets;
    quint32 txBytes;
    quint32 rxPackets;
    quint32 rxBytes;
};

struct TReportEth
{
    quint32 flags;
    quint32 txOneCollision;
    quint32 txMultiCollision;
    quint32 txFrames;
    quint32 rxCrcErrors;
    quint32 rxAlignErrors;
    quint32 rxFrames;
};

struct TReportLink
{
    quint32 word[16];
};

struct TReportDec
{
    quint32 word[4];
};

struct TReportRadio
{
    quint16 word[16];
};

struct TReport
{
    quint16 ident[7];
    TReportCpu dsp;
    TReportCpu mcu;
    TReportEth eth;
    TReportLink link[8];
    TReportDec dec[8];
    TReportRadio radio[2];
};

static_assert(sizeof(TReportCpu) == 52);
static_assert(sizeof(TReportEth) == 28);
static_assert(sizeof(TReportLink) == 64);
static_assert(sizeof(TReportDec) == 16);
static_assert(sizeof(TReportRadio) == 32);
