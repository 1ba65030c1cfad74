/*
 * Builds the whole text of an SMIv2 module in memory, so the benchmarks can scale their input by
 * one number. A fixed header defines the root and a shared textual convention, then a loop appends
 * one numbered block after another, and each block refers only to the header, itself and the block
 * before it. The output depends on nothing but the two arguments, so equal calls give equal text.
 * Callers parse the string directly or write it to a file as Latin-1.
 */
#pragma once
// Generates synthetic MIB modules for the benchmarks: blocks of scalars and
// tables (own index and an index into another block's table), with many
// enumerations of which half are identical across blocks.

#include <QString>
#include <QTextStream>

namespace mibgen {

// Objects (OBJECT-TYPE definitions) one block produces.
inline constexpr int objectsPerBlock = 13;

// A module of about `objects` OBJECT-TYPEs (rounded up to whole blocks).
inline QString module(int objects, const QString &name = QStringLiteral("BENCH-GEN-MIB"))
{
    // Integer division after adding 12 rounds up: 1000 objects give 1012 / 13 = 77 blocks, which
    // is 1001 OBJECT-TYPEs. Zero objects give zero blocks, leaving just the header and END.
    const int blocks = (objects + objectsPerBlock - 1) / objectsPerBlock;
    QString s;
    // An estimate of the final size that saves regrowing the string; a longer text still fits, as
    // the string grows when needed.
    s.reserve(blocks * 2600 + 1024);
    QTextStream o(&s);
    // Only this line depends on the name. Modules generated under different names still define the
    // same objects at the same OIDs.
    o << name << " DEFINITIONS ::= BEGIN\n\n"
      << "IMPORTS\n"
      << "    MODULE-IDENTITY, OBJECT-TYPE, OBJECT-IDENTITY, enterprises,\n"
      << "    Integer32, Counter32, Gauge32, Counter64\n"
      << "        FROM SNMPv2-SMI\n"
      << "    DisplayString, TEXTUAL-CONVENTION\n"
      << "        FROM SNMPv2-TC;\n\n"
      << "benchGen OBJECT IDENTIFIER ::= { enterprises 64999 }\n\n"
      << "BenchSharedState ::= TEXTUAL-CONVENTION\n"
      << "    STATUS current\n"
      << "    DESCRIPTION \"Shared state of generated objects.\"\n"
      << "    SYNTAX INTEGER { unknown(1), running(2), stopped(3), failed(4) }\n\n";
    // Counting starts at 1 because b is also the block's arc below benchGen and the suffix that
    // keeps its names unique.
    for (int b = 1; b <= blocks; ++b) {
        // Lower-case prefix for object names; the row types spell it "Bg" because ASN.1 type names
        // begin with a capital.
        const QString g = QStringLiteral("bg%1").arg(b);
        // Even blocks use the same inline enumeration (shared lookup table),
        // odd blocks one of their own.
        const QString en = (b % 2 == 0)
            ? QStringLiteral("{ up(1), down(2), testing(3) }")
            : QStringLiteral("{ first%1(1), second%1(2), third%1(3) }").arg(b);
        o << g << " OBJECT IDENTIFIER ::= { benchGen " << b << " }\n\n";
        o << g << "InOctets OBJECT-TYPE\n    SYNTAX Counter32\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Octets received by block " << b << ".\"\n    ::= { " << g << " 1 }\n\n";
        o << g << "LoadPercent OBJECT-TYPE\n    SYNTAX Gauge32 (0..100)\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Load of block " << b << " in Percent of its CPU capacity.\"\n    ::= { " << g << " 2 }\n\n";
        o << g << "AdminState OBJECT-TYPE\n    SYNTAX INTEGER " << en << "\n    MAX-ACCESS read-write\n    STATUS current\n"
          << "    DESCRIPTION \"Administrative state.\"\n    ::= { " << g << " 3 }\n\n";
        // Table with its own index.
        o << g << "Table OBJECT-TYPE\n    SYNTAX SEQUENCE OF " << "Bg" << b << "Entry\n    MAX-ACCESS not-accessible\n    STATUS current\n"
          << "    DESCRIPTION \"Rows of block " << b << ".\"\n    ::= { " << g << " 4 }\n\n";
        o << g << "Entry OBJECT-TYPE\n    SYNTAX Bg" << b << "Entry\n    MAX-ACCESS not-accessible\n    STATUS current\n"
          << "    DESCRIPTION \"One row.\"\n    INDEX { " << g << "Index }\n    ::= { " << g << "Table 1 }\n\n";
        // The columns here must match the five definitions below in name, type and order; HcOctets
        // of block 2, for example, ends up at enterprises.64999.2.4.1.5.
        o << "Bg" << b << "Entry ::= SEQUENCE {\n    " << g << "Index Integer32,\n    " << g << "Name DisplayString,\n    "
          << g << "SizeKBytes Gauge32,\n    " << g << "State BenchSharedState,\n    " << g << "HcOctets Counter64\n}\n\n";
        o << g << "Index OBJECT-TYPE\n    SYNTAX Integer32 (1..2147483647)\n    MAX-ACCESS not-accessible\n    STATUS current\n"
          << "    DESCRIPTION \"Row index.\"\n    ::= { " << g << "Entry 1 }\n\n";
        o << g << "Name OBJECT-TYPE\n    SYNTAX DisplayString (SIZE (0..64))\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Name of the row in the ACME-style NameTable.\"\n    ::= { " << g << "Entry 2 }\n\n";
        o << g << "SizeKBytes OBJECT-TYPE\n    SYNTAX Gauge32\n    UNITS \"KBytes\"\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Size.\"\n    ::= { " << g << "Entry 3 }\n\n";
        o << g << "State OBJECT-TYPE\n    SYNTAX BenchSharedState\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"State.\"\n    ::= { " << g << "Entry 4 }\n\n";
        o << g << "HcOctets OBJECT-TYPE\n    SYNTAX Counter64\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Octets.\"\n    ::= { " << g << "Entry 5 }\n\n";
        // A table indexed by the previous block's index column (foreign index),
        // or by its own when there is no previous block.
        const QString idx = b > 1 ? QStringLiteral("bg%1Index").arg(b - 1) : g + QStringLiteral("Index");
        o << g << "PortTable OBJECT-TYPE\n    SYNTAX SEQUENCE OF Bg" << b << "PortEntry\n    MAX-ACCESS not-accessible\n    STATUS current\n"
          << "    DESCRIPTION \"Ports.\"\n    ::= { " << g << " 5 }\n\n";
        // Block 3 gets INDEX { bg2Index, bg3PortNumber }, so resolving it means looking up a
        // column of another table.
        o << g << "PortEntry OBJECT-TYPE\n    SYNTAX Bg" << b << "PortEntry\n    MAX-ACCESS not-accessible\n    STATUS current\n"
          << "    DESCRIPTION \"A port.\"\n    INDEX { " << idx << ", " << g << "PortNumber }\n    ::= { " << g << "PortTable 1 }\n\n";
        // Lists PortNumber alone, since the first index column belongs to the other table's row.
        o << "Bg" << b << "PortEntry ::= SEQUENCE {\n    " << g << "PortNumber Integer32\n}\n\n";
        o << g << "PortNumber OBJECT-TYPE\n    SYNTAX Integer32\n    MAX-ACCESS read-only\n    STATUS current\n"
          << "    DESCRIPTION \"Port number.\"\n    ::= { " << g << "PortEntry 1 }\n\n";
    }
    o << "END\n";
    o.flush();
    return s;
}

} // namespace mibgen
