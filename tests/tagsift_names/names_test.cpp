// Release names written the way scene and p2p groups name their releases, each with what a
// reader takes from it. Where the parser's rules read a name otherwise, the row keeps the
// reader's view and adds what the rules give, with the rule that decides, so that every
// difference between the two stays in sight here.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tagsift/parse.hpp"

namespace tagsift {
namespace {

// The fields compared. Unset (nullptr, -1) in a reader column means "none": empty text, 0.
// Unset in a rules column means "same as the reader".
struct Fields {
  // Compared with the text String() gives for the parsed type, so it has to be spelled exactly
  // that way. The empty string stands for a name that is no release. Rows set these fields with
  // designated initializers, which C++ accepts only in declaration order, so moving a member here
  // means reordering the rows that use it.
  const char* Type = nullptr;
  // In a rules column "" and nullptr differ: "" says the rules find no artist, nullptr takes over
  // the reader's. The Mara_Lindqvist-Discography row needs the former, as its reader column names
  // an artist and the parser is expected to give none.
  const char* Artist = nullptr;
  // Written with blanks where the name has dots or underscores, while a hyphen inside a word
  // stays: "Packt.Hands-On.Machine.Learning.with.Python-GRP" expects "Hands-On Machine Learning
  // with Python". Letter case counts, since the comparison is one of plain text.
  const char* Title = nullptr;
  // Unset is -1 and not 0 because 0 is a value a rules column has to be able to state. The
  // Night.Warden.v03.2019 row does so: the reader sees 2019, the rules give no year, and .Year = 0
  // says that, where -1 would bring 2019 back.
  int Year = -1;
  // Compared with the release's Series member. A name that covers several seasons expects the
  // first one: "S01-S03" and "S01S02S03" both give 1. An episode without a season, as in
  // "Iron.Tides.E05", leaves this unset and so expects 0.
  int Season = -1;
  // For several episodes in one name the first one is expected: "S01E01E02" gives 1 and
  // "S03E04-E05" gives 4. A packed code is split between this field and the season, so "416" is
  // season 4, episode 16, and "1003" is season 10, episode 3.
  int Episode = -1;
  // The normalized text, which need not occur in the name: the two rows with "PAL" expect "576p"
  // in their rules column, while their reader column leaves the field unset.
  const char* Resolution = nullptr;
  // Expected with a leading "v" even where the name has none:
  // "Arclight.Video.Converter.7.5.2.Portable-FOSI" gives "v7.5.2". Most rows outside applications
  // and games leave it unset, which still checks that the parser finds no version there.
  const char* Version = nullptr;
  // Letter case is kept as the name has it, "killers" in one row and "KILLERS" in others. What
  // follows the group is not part of it: "x264-SVA[rarbg]" expects "SVA" and "H264-SLOT.mkv"
  // expects "SLOT". In the two "[Kaze]" rows the group comes from the front of the name instead.
  const char* Group = nullptr;
};

// One name with its two columns. The members only point at string literals, so a row owns nothing
// and can be copied freely. Both tests walk the same array: Names compares the parser with the
// rows, NamesTable checks that the rows themselves are consistent.
struct Row {
  // Passed to ParseString whole, with its file extension if it has one, and printed with a failure
  // to identify the row. It has to be unique in the table, which RowsAreWellFormed checks.
  const char* Name;
  // Type has to be set in this column, with "" for a plain folder, because it decides which
  // instance of the Names test picks up the row.
  Fields Reader;
  // The default lets a row end after the reader column. With each field unset, Expected() then
  // falls back to the reader throughout, so such a row demands that the parser agrees with the
  // reader.
  Fields Rules = {};
};

// clang-format off
const Row kRows[] = {
    // Movies.
    // A number in the title is no packed episode code: a year follows it, or no broadcast
    // source, or it is the first word.
    {"Fahrenheit.451.1966.720p.BluRay.x264-GRP",
     {.Type = "movie", .Title = "Fahrenheit 451", .Year = 1966, .Resolution = "720p",
      .Group = "GRP"}},
    {"300.2006.1080p.BluRay.x264-GRP",
     {.Type = "movie", .Title = "300", .Year = 2006, .Resolution = "1080p", .Group = "GRP"}},
    {"Room.237.2012.DVDRip.x264-GRP",
     {.Type = "movie", .Title = "Room 237", .Year = 2012, .Group = "GRP"}},
    {"The.Number.23.2007.720p.BluRay.x264-GRP",
     {.Type = "movie", .Title = "The Number 23", .Year = 2007, .Resolution = "720p",
      .Group = "GRP"}},
    {"Blade.Runner.2049.2017.2160p.UHD.BluRay.x265-GRP",
     {.Type = "movie", .Title = "Blade Runner 2049", .Year = 2017, .Resolution = "2160p",
      .Group = "GRP"}},
    {"Room.237.BluRay.x264-GRP", {.Type = "movie", .Title = "Room 237", .Group = "GRP"}},
    {"The.Copper.Meridian.2017.1080p.BluRay.x264-PHOBOS",
     {.Type = "movie", .Title = "The Copper Meridian", .Year = 2017, .Resolution = "1080p",
      .Group = "PHOBOS"}},
    {"Lanterns.Over.Kestrel.Bay.2022.2160p.UHD.BluRay.REMUX.HDR10.HEVC.TrueHD.7.1.Atmos-WiLDCAT",
     {.Type = "movie", .Title = "Lanterns Over Kestrel Bay", .Year = 2022, .Resolution = "2160p",
      .Group = "WiLDCAT"}},
    {"Driftwood.Saints.2019.720p.WEB-DL.DD5.1.H.264-PLAYNOW",
     {.Type = "movie", .Title = "Driftwood Saints", .Year = 2019, .Resolution = "720p",
      .Group = "PLAYNOW"}},
    {"The.Salt.Cartographer.2015.REPACK.1080p.BluRay.x264-PHOBOS",
     {.Type = "movie", .Title = "The Salt Cartographer", .Year = 2015, .Resolution = "1080p",
      .Group = "PHOBOS"}},
    {"Brass.Horizon.2020.PROPER.720p.BluRay.x264-ROVERS",
     {.Type = "movie", .Title = "Brass Horizon", .Year = 2020, .Resolution = "720p",
      .Group = "ROVERS"}},
    {"Midnight.Ferryman.2016.EXTENDED.1080p.BluRay.x264-AMIABLE",
     {.Type = "movie", .Title = "Midnight Ferryman", .Year = 2016, .Resolution = "1080p",
      .Group = "AMIABLE"}},
    {"Ashes.of.Verano.1999.Directors.Cut.1080p.BluRay.DTS.x264-HiDt",
     {.Type = "movie", .Title = "Ashes of Verano", .Year = 1999, .Resolution = "1080p",
      .Group = "HiDt"}},
    {"Der.Stille.Wald.2018.GERMAN.DL.1080p.BluRay.x264-ROCKEFELLER",
     {.Type = "movie", .Title = "Der Stille Wald", .Year = 2018, .Resolution = "1080p",
      .Group = "ROCKEFELLER"}},
    {"La.Casa.del.Faro.2021.MULTi.1080p.WEB.H264-FW",
     {.Type = "movie", .Title = "La Casa del Faro", .Year = 2021, .Resolution = "1080p",
      .Group = "FW"}},
    {"Velvet.Underpass.2023.1080p.AMZN.WEB-DL.DDP5.1.H.264-FLUX",
     {.Type = "movie", .Title = "Velvet Underpass", .Year = 2023, .Resolution = "1080p",
      .Group = "FLUX"}},
    {"Quartz.Empire.2024.2160p.NF.WEB-DL.DDP5.1.Atmos.DV.HDR.H.265-SMURF",
     {.Type = "movie", .Title = "Quartz Empire", .Year = 2024, .Resolution = "2160p",
      .Group = "SMURF"}},
    {"Tin.Soldiers.of.Avalon.2012.DVDRip.XviD-SPRiNTER",
     {.Type = "movie", .Title = "Tin Soldiers of Avalon", .Year = 2012, .Group = "SPRiNTER"}},
    {"Hollow.Creek.2008.UNRATED.720p.BRRip.x264-ViSiON",
     {.Type = "movie", .Title = "Hollow Creek", .Year = 2008, .Resolution = "720p",
      .Group = "ViSiON"}},
    {"The.Winter.Archive.2014.LIMITED.1080p.BluRay.x264-GECKOS",
     {.Type = "movie", .Title = "The Winter Archive", .Year = 2014, .Resolution = "1080p",
      .Group = "GECKOS"}},
    {"Northwind.1987.REMASTERED.720p.BluRay.x264-AMIABLE",
     {.Type = "movie", .Title = "Northwind", .Year = 1987, .Resolution = "720p",
      .Group = "AMIABLE"}},
    {"Crimson.Parallax.2025.HDTS.x264-NOTiME",
     {.Type = "movie", .Title = "Crimson Parallax", .Year = 2025, .Group = "NOTiME"}},
    {"Sea.of.Lanterns.2010.3D.Half-SBS.1080p.BluRay.x264-FRAGMENT",
     {.Type = "movie", .Title = "Sea of Lanterns", .Year = 2010, .Resolution = "1080p",
      .Group = "FRAGMENT"}},
    {"Marigold.Station.2019.iNTERNAL.1080p.WEB.h264-WATCHER",
     {.Type = "movie", .Title = "Marigold Station", .Year = 2019, .Resolution = "1080p",
      .Group = "WATCHER"}},
    {"Gravel.Kings.2021.HDR.2160p.WEB.h265-NAISU",
     {.Type = "movie", .Title = "Gravel Kings", .Year = 2021, .Resolution = "2160p",
      .Group = "NAISU"}},
    {"Wolves.of.Ardent.Hill.2006.IMAX.1080p.BluRay.x264-VETO",
     {.Type = "movie", .Title = "Wolves of Ardent Hill", .Year = 2006, .Resolution = "1080p",
      .Group = "VETO"}},
    {"Hidden.Ledger.2019.1080p.BluRay.DTS-HD.MA.5.1.x264-EPSiLON",
     {.Type = "movie", .Title = "Hidden Ledger", .Year = 2019, .Resolution = "1080p",
      .Group = "EPSiLON"}},
    {"Silver.Lining.Road.2020.WEBRip.x264-ION10",
     {.Type = "movie", .Title = "Silver Lining Road", .Year = 2020, .Group = "ION10"}},
    {"Fireside.Tales.2013.SWEDiSH.1080p.BluRay.x264-FiLMANTiKVARiATET",
     {.Type = "movie", .Title = "Fireside Tales", .Year = 2013, .Resolution = "1080p",
      .Group = "FiLMANTiKVARiATET"}},
    {"Apollo.Nine.Days.2018.Theatrical.Cut.720p.BluRay.x264-SPARKS",
     {.Type = "movie", .Title = "Apollo Nine Days", .Year = 2018, .Resolution = "720p",
      .Group = "SPARKS"}},
    {"Paper.Lanterns.(2016).1080p.BluRay.x265-RARBG",
     {.Type = "movie", .Title = "Paper Lanterns", .Year = 2016, .Resolution = "1080p",
      .Group = "RARBG"}},
    {"The Long Quiet (2019) [1080p] [BluRay] [x265]",
     {.Type = "movie", .Title = "The Long Quiet", .Year = 2019, .Resolution = "1080p"}},
    {"2047.Frontier.Protocol.2019.1080p.BluRay.x264-DRONES",
     {.Type = "movie", .Title = "2047 Frontier Protocol", .Year = 2019, .Resolution = "1080p",
      .Group = "DRONES"}},
    // the table files "PAL" as a resolution written 576p
    {"Stone.Meadow.2004.PAL.DVDR-FiCO",
     {.Type = "movie", .Title = "Stone Meadow", .Year = 2004, .Group = "FiCO"},
     {.Resolution = "576p"}},
    {"Blue.Canyon.Rising.2009.COMPLETE.BLURAY-UNTOUCHED",
     {.Type = "movie", .Title = "Blue Canyon Rising", .Year = 2009, .Group = "UNTOUCHED"}},
    {"Kite.Harbour.2017.FRENCH.720p.BluRay.x264-LOST",
     {.Type = "movie", .Title = "Kite Harbour", .Year = 2017, .Resolution = "720p",
      .Group = "LOST"}},
    {"Orbit.Of.Ash.2022.1080p.WEB.H264-SLOT.mkv",
     {.Type = "movie", .Title = "Orbit Of Ash", .Year = 2022, .Resolution = "1080p",
      .Group = "SLOT"}},
    {"The.Seventh.Lock.2011.1080p.BluRay.x264.DTS-WiKi",
     {.Type = "movie", .Title = "The Seventh Lock", .Year = 2011, .Resolution = "1080p",
      .Group = "WiKi"}},
    {"Harrow.Fields.1974.576p.BDRip.AAC.x264-GRP",
     {.Type = "movie", .Title = "Harrow Fields", .Year = 1974, .Resolution = "576p",
      .Group = "GRP"}},

    // TV episodes.
    {"Harrow.Point.S02E07.1080p.WEB.H264-GGEZ",
     {.Type = "episode", .Title = "Harrow Point", .Season = 2, .Episode = 7, .Resolution = "1080p",
      .Group = "GGEZ"}},
    {"Harrow.Point.S02E08.The.Reckoning.720p.HDTV.x264-SYNCOPY",
     {.Type = "episode", .Title = "Harrow Point", .Season = 2, .Episode = 8, .Resolution = "720p",
      .Group = "SYNCOPY"}},
    {"The.Copperfield.Files.S01E01E02.1080p.AMZN.WEB-DL.DDP5.1.H.264-NTb",
     {.Type = "episode", .Title = "The Copperfield Files", .Season = 1, .Episode = 1,
      .Resolution = "1080p", .Group = "NTb"}},
    {"Quarry.Lane.S03E04-E05.720p.HDTV.x264-FLEET",
     {.Type = "episode", .Title = "Quarry Lane", .Season = 3, .Episode = 4, .Resolution = "720p",
      .Group = "FLEET"}},
    {"Nightly.Report.2023.05.14.1080p.WEB.h264-BAE",
     {.Type = "episode", .Title = "Nightly Report", .Year = 2023, .Resolution = "1080p",
      .Group = "BAE"}},
    {"The.Evening.Desk.2023.05.14.Guest.Name.720p.WEB.h264-JEBAITED",
     {.Type = "episode", .Title = "The Evening Desk", .Year = 2023, .Resolution = "720p",
      .Group = "JEBAITED"}},
    {"League.Night.2024.01.09.Harbor.vs.Summit.720p.WEB.h264-SPORTSNET",
     {.Type = "episode", .Title = "League Night", .Year = 2024, .Resolution = "720p",
      .Group = "SPORTSNET"}},
    {"Tidewater.1x05.HDTV.XviD-LOL",
     {.Type = "episode", .Title = "Tidewater", .Season = 1, .Episode = 5, .Group = "LOL"}},
    {"Ember.Island.S03E10.FRENCH.720p.HDTV.x264-ZT",
     {.Type = "episode", .Title = "Ember Island", .Season = 3, .Episode = 10, .Resolution = "720p",
      .Group = "ZT"}},
    {"Ember.Island.S03E11.REPACK.1080p.WEB.H264-CAKES",
     {.Type = "episode", .Title = "Ember Island", .Season = 3, .Episode = 11, .Resolution = "1080p",
      .Group = "CAKES"}},
    {"Ember.Island.S03E12.PROPER.720p.HDTV.x264-KILLERS",
     {.Type = "episode", .Title = "Ember Island", .Season = 3, .Episode = 12, .Resolution = "720p",
      .Group = "KILLERS"}},
    {"Frostfall.S01E01.2160p.DSNP.WEB-DL.DDP5.1.Atmos.DV.HDR.H.265-FLUX",
     {.Type = "episode", .Title = "Frostfall", .Season = 1, .Episode = 1, .Resolution = "2160p",
      .Group = "FLUX"}},
    {"Iron.Tides.E05.720p.WEB.x264-STRiFE",
     {.Type = "episode", .Title = "Iron Tides", .Episode = 5, .Resolution = "720p",
      .Group = "STRiFE"}},
    // Packed episode codes of TV groups: season and episode in one number before the source.
    {"Ember.Island.416.HDTV.XviD-KILLERS",
     {.Type = "episode", .Title = "Ember Island", .Season = 4, .Episode = 16, .Group = "KILLERS"}},
    {"Ember.Island.1003.720p.HDTV.x264-KILLERS",
     {.Type = "episode", .Title = "Ember Island", .Season = 10, .Episode = 3,
      .Resolution = "720p", .Group = "KILLERS"}},
    {"Ember.Island.103.104.720p.HDTV.x264-KILLERS",
     {.Type = "episode", .Title = "Ember Island", .Season = 1, .Episode = 3,
      .Resolution = "720p", .Group = "KILLERS"}},
    {"Ember.Island.2009.416.hdtv-killers",
     {.Type = "episode", .Title = "Ember Island", .Year = 2009, .Season = 4, .Episode = 16,
      .Group = "killers"}},
    {"[Kaze] Starfall Academy - 07 [1080p].mkv",
     {.Type = "episode", .Title = "Starfall Academy", .Episode = 7, .Resolution = "1080p",
      .Group = "Kaze"}},
    {"[Kaze]_Starfall_Academy_679_[720p][ABCD1234].mkv",
     {.Type = "episode", .Title = "Starfall Academy", .Episode = 679, .Resolution = "720p",
      .Group = "Kaze"}},
    {"Planet.Below.S01E03.Deep.Trenches.2160p.BluRay.x265-SUJAIDR",
     {.Type = "episode", .Title = "Planet Below", .Season = 1, .Episode = 3, .Resolution = "2160p",
      .Group = "SUJAIDR"}},
    {"Harbour.Lights.2019.S01E02.720p.HDTV.x264-MTB",
     {.Type = "episode", .Title = "Harbour Lights", .Year = 2019, .Season = 1, .Episode = 2,
      .Resolution = "720p", .Group = "MTB"}},
    {"Kitchen.Duel.S15E112.720p.HDTV.x264-W4F",
     {.Type = "episode", .Title = "Kitchen Duel", .Season = 15, .Episode = 112,
      .Resolution = "720p", .Group = "W4F"}},
    {"Grand.Road.Diaries.S04E01.iNTERNAL.1080p.WEB.h264-KOGi",
     {.Type = "episode", .Title = "Grand Road Diaries", .Season = 4, .Episode = 1,
      .Resolution = "1080p", .Group = "KOGi"}},
    {"Night.Shift.Medics.S07E19.GERMAN.DUBBED.720p.WEB.h264-idTV",
     {.Type = "episode", .Title = "Night Shift Medics", .Season = 7, .Episode = 19,
      .Resolution = "720p", .Group = "idTV"}},
    {"Copper.Bay.S02E03.480p.x264-mSD",
     {.Type = "episode", .Title = "Copper Bay", .Season = 2, .Episode = 3, .Resolution = "480p",
      .Group = "mSD"}},
    {"Copper.Bay.S02E04.HDTV.x264-SVA[rarbg]",
     {.Type = "episode", .Title = "Copper Bay", .Season = 2, .Episode = 4, .Group = "SVA"}},
    {"The.Orchard.House.S01E01.Pilot.1080p.NF.WEB-DL.DDP5.1.x264-NTG",
     {.Type = "episode", .Title = "The Orchard House", .Season = 1, .Episode = 1,
      .Resolution = "1080p", .Group = "NTG"}},
    {"Moonbase.Cadets.S05E22.Finale.720p.AMZN.WEBRip.DDP2.0.x264-TEPES",
     {.Type = "episode", .Title = "Moonbase Cadets", .Season = 5, .Episode = 22,
      .Resolution = "720p", .Group = "TEPES"}},

    // Season packs.
    {"Harrow.Point.S02.1080p.BluRay.x264-ROVERS",
     {.Type = "series", .Title = "Harrow Point", .Season = 2, .Resolution = "1080p",
      .Group = "ROVERS"}},
    {"Harrow.Point.S01.COMPLETE.720p.WEB.H264-SKGTV",
     {.Type = "series", .Title = "Harrow Point", .Season = 1, .Resolution = "720p",
      .Group = "SKGTV"}},
    {"Dusk.Valley.Season.3.Complete.1080p.WEBRip.x265-GalaxyTV",
     {.Type = "series", .Title = "Dusk Valley", .Season = 3, .Resolution = "1080p",
      .Group = "GalaxyTV"}},
    {"Dusk.Valley.S01-S03.1080p.BluRay.x264-SHORTBREHD",
     {.Type = "series", .Title = "Dusk Valley", .Season = 1, .Resolution = "1080p",
      .Group = "SHORTBREHD"}},
    {"Dusk.Valley.S01S02S03.720p.WEB-DL.x264-GRP",
     {.Type = "series", .Title = "Dusk Valley", .Season = 1, .Resolution = "720p", .Group = "GRP"}},
    // tag fixes (fixBad): a marker left of the last title word becomes title text
    {"Dusk.Valley.COMPLETE.SERIES.BOXSET.1080p.BluRay.x264-GRP",
     {.Type = "series", .Title = "Dusk Valley", .Resolution = "1080p", .Group = "GRP"},
     {.Title = "Dusk Valley COMPLETE SERIES"}},
    {"The.Wardens.S04.MULTi.1080p.WEB.H264-ARK01",
     {.Type = "series", .Title = "The Wardens", .Season = 4, .Resolution = "1080p",
      .Group = "ARK01"}},
    {"Pinewood.Heights.S01D01.DVDR-FoV",
     {.Type = "series", .Title = "Pinewood Heights", .Season = 1, .Group = "FoV"}},
    {"Tidewater.S03.DVDRip.XviD-REWARD",
     {.Type = "series", .Title = "Tidewater", .Season = 3, .Group = "REWARD"}},
    {"Frostfall.S01.2160p.ATVP.WEB-DL.DDP5.1.HDR.H.265-FLUX",
     {.Type = "series", .Title = "Frostfall", .Season = 1, .Resolution = "2160p", .Group = "FLUX"}},

    // Music.
    {"Northvane-Glass_Cathedral-WEB-2023-ENRAGED",
     {.Type = "music", .Artist = "Northvane", .Title = "Glass Cathedral", .Year = 2023,
      .Group = "ENRAGED"}},
    {"The_Velvet_Foxes-Sundial-(CAT123)-CD-FLAC-2019-FATHEAD",
     {.Type = "music", .Artist = "The Velvet Foxes", .Title = "Sundial", .Year = 2019,
      .Group = "FATHEAD"}},
    {"VA-Summer_Lounge_Classics_Vol_4-2CD-2021-MAHOU",
     {.Type = "music", .Artist = "VA", .Title = "Summer Lounge Classics Vol 4", .Year = 2021,
      .Group = "MAHOU"}},
    {"VA-Deep_House_Sessions-(DHS042)-WEB-2022-AFO",
     {.Type = "music", .Artist = "VA", .Title = "Deep House Sessions", .Year = 2022,
      .Group = "AFO"}},
    {"Mara_Lindqvist-Northern_Lights-SINGLE-WEB-2024-OND",
     {.Type = "music", .Artist = "Mara Lindqvist", .Title = "Northern Lights", .Year = 2024,
      .Group = "OND"}},
    // music titles: the mix part stops at the Discography marker, so no artist split
    {"Mara_Lindqvist-Discography-WEB-FLAC-2020-GRP",
     {.Type = "music", .Artist = "Mara Lindqvist", .Title = "Discography", .Year = 2020,
      .Group = "GRP"},
     {.Artist = "", .Title = "Mara Lindqvist"}},
    {"Ironclad_Prophets-Ashen_Crown-(Deluxe_Edition)-WEB-2021-GRP",
     {.Type = "music", .Artist = "Ironclad Prophets", .Title = "Ashen Crown", .Year = 2021,
      .Group = "GRP"}},
    {"DJ_Halcyon-Live_at_Harbour_Club-SAT-05-14-2023-GRP",
     {.Type = "music", .Artist = "DJ Halcyon", .Title = "Live at Harbour Club", .Year = 2023,
      .Group = "GRP"}},
    {"Stadtorchester_Linz-Symphonie_Nr_3-CD-FLAC-2001-GRP",
     {.Type = "music", .Artist = "Stadtorchester Linz", .Title = "Symphonie Nr 3", .Year = 2001,
      .Group = "GRP"}},
    {"Ghost_Pilots-Neon_Transit-24BIT-96KHZ-WEB-FLAC-2022-GRP",
     {.Type = "music", .Artist = "Ghost Pilots", .Title = "Neon Transit", .Year = 2022,
      .Group = "GRP"}},
    {"Ghost_Pilots-Neon_Transit-(EP)-WEB-2022-GRP",
     {.Type = "music", .Artist = "Ghost Pilots", .Title = "Neon Transit", .Year = 2022,
      .Group = "GRP"}},
    {"Ghost_Pilots-Night_Drive-WEB-320KBPS-2022-GRP",
     {.Type = "music", .Artist = "Ghost Pilots", .Title = "Night Drive", .Year = 2022,
      .Group = "GRP"}},
    {"Lumen_Drift-Coastline-Vinyl-FLAC-1978-GRP",
     {.Type = "music", .Artist = "Lumen Drift", .Title = "Coastline", .Year = 1978,
      .Group = "GRP"}},
    {"Lumen_Drift-Coastline-REISSUE-2LP-FLAC-2015-GRP",
     {.Type = "music", .Artist = "Lumen Drift", .Title = "Coastline", .Year = 2015,
      .Group = "GRP"}},
    // titles: an opening bracket ends the title
    {"Lumen_Drift-Tidal_Echoes_(Remixes)-WEB-2019-GRP",
     {.Type = "music", .Artist = "Lumen Drift", .Title = "Tidal Echoes (Remixes)", .Year = 2019,
      .Group = "GRP"},
     {.Title = "Tidal Echoes"}},
    {"Lumen_Drift-Harbour_Nights-OST-WEB-2016-GRP",
     {.Type = "music", .Artist = "Lumen Drift", .Title = "Harbour Nights", .Year = 2016,
      .Group = "GRP"}},
    {"Various_Artists-Trance_Anthems_2017-3CD-2017-GRP",
     {.Type = "music", .Artist = "Various Artists", .Title = "Trance Anthems 2017", .Year = 2017,
      .Group = "GRP"}},
    {"Lumen Drift - Coastline (2019) [FLAC]",
     {.Type = "music", .Artist = "Lumen Drift", .Title = "Coastline", .Year = 2019}},
    {"Cold_Harbor-Rust_and_Bone-2004-GRP",
     {.Type = "music", .Artist = "Cold Harbor", .Title = "Rust and Bone", .Year = 2004,
      .Group = "GRP"}},
    {"Cold_Harbor-Rust_and_Bone-Promo-CDS-2004-GRP",
     {.Type = "music", .Artist = "Cold Harbor", .Title = "Rust and Bone", .Year = 2004,
      .Group = "GRP"}},
    {"Cold_Harbor-Live_at_Festival_Park-DVB-2019-GRP",
     {.Type = "music", .Artist = "Cold Harbor", .Title = "Live at Festival Park", .Year = 2019,
      .Group = "GRP"}},
    {"Cold_Harbor-Rust_and_Bone-MP3-320KBPS-2004-GRP",
     {.Type = "music", .Artist = "Cold Harbor", .Title = "Rust and Bone", .Year = 2004,
      .Group = "GRP"}},

    // Applications.
    {"Inkwell.Studio.v3.2.1.Incl.Keygen-BTCR",
     {.Type = "app", .Title = "Inkwell Studio", .Version = "v3.2.1", .Group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.x64-BTCR",
     {.Type = "app", .Title = "Inkwell Studio", .Version = "v3.2.1", .Group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.MacOS-BTCR",
     {.Type = "app", .Title = "Inkwell Studio", .Version = "v3.2.1", .Group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.Linux.x64-BTCR",
     {.Type = "app", .Title = "Inkwell Studio", .Version = "v3.2.1", .Group = "BTCR"}},
    // date lexer: a 19xx/20xx word is a year, also inside a program's name
    {"Inkwell.Studio.2024.v25.1.0.WinAll.Incl.Patch-TBE",
     {.Type = "app", .Title = "Inkwell Studio 2024", .Version = "v25.1.0", .Group = "TBE"},
     {.Year = 2024}},
    {"Tidepool.Backup.Server.v11.0.4.Multilingual.x64-RESiSTANCE",
     {.Type = "app", .Title = "Tidepool Backup Server", .Version = "v11.0.4",
      .Group = "RESiSTANCE"}},
    {"Arclight.Video.Converter.7.5.2.Portable-FOSI",
     {.Type = "app", .Title = "Arclight Video Converter", .Version = "v7.5.2", .Group = "FOSI"}},
    {"Ledgerly.Accounting.v2023.2-ENGiNE",
     {.Type = "app", .Title = "Ledgerly Accounting", .Version = "v2023.2", .Group = "ENGiNE"}},
    {"Spark.IDE.v1.8.0.macOS.ARM64-HCiSO",
     {.Type = "app", .Title = "Spark IDE", .Version = "v1.8.0", .Group = "HCiSO"}},
    {"Keystone.Firewall.v4.1.Incl.Crack.WinAll-XFORCE",
     {.Type = "app", .Title = "Keystone Firewall", .Version = "v4.1", .Group = "XFORCE"}},
    {"Nimbus.Weather.Pro.v5.2.1.ANDROiD-Lz0",
     {.Type = "app", .Title = "Nimbus Weather Pro", .Version = "v5.2.1", .Group = "Lz0"}},
    {"Orbit.Mail.Client.v2.0.1.Linux-AMPED",
     {.Type = "app", .Title = "Orbit Mail Client", .Version = "v2.0.1", .Group = "AMPED"}},
    // date lexer: a 19xx/20xx word is a year, also inside a program's name
    {"Quill.Office.Suite.2021.v16.0.4.x86.x64-DVT",
     {.Type = "app", .Title = "Quill Office Suite 2021", .Version = "v16.0.4", .Group = "DVT"},
     {.Year = 2021}},
    {"Sonic.Mixer.Pro.WinAll.Incl.Keygen-CORE",
     {.Type = "app", .Title = "Sonic Mixer Pro", .Group = "CORE"}},
    {"Vector.Forge.Pro.v12.0.Win64.ISO-MAGNiTUDE",
     {.Type = "app", .Title = "Vector Forge Pro", .Version = "v12.0", .Group = "MAGNiTUDE"}},
    {"Packet.Sniffer.Suite.v6.3.Cracked-iNViSiBLE",
     {.Type = "app", .Title = "Packet Sniffer Suite", .Version = "v6.3", .Group = "iNViSiBLE"}},

    // Games.
    {"Starbound.Frontier-CODEX",
     {.Type = "game", .Title = "Starbound Frontier", .Group = "CODEX"}},
    {"Starbound.Frontier.Update.v1.4.2-CODEX",
     {.Type = "game", .Title = "Starbound Frontier", .Version = "v1.4.2", .Group = "CODEX"}},
    {"Ashen.Kingdoms.Definitive.Edition-RUNE",
     {.Type = "game", .Title = "Ashen Kingdoms", .Group = "RUNE"}},
    {"Ashen.Kingdoms-TENOKE",
     {.Type = "game", .Title = "Ashen Kingdoms", .Group = "TENOKE"}},
    // no lexer knows build numbers: "Build 11234" stays title text
    {"Harbor.Tycoon.Build.11234-TiNYiSO",
     {.Type = "game", .Title = "Harbor Tycoon", .Group = "TiNYiSO"},
     {.Title = "Harbor Tycoon Build 11234"}},
    {"Pine.Hollow.Farm-SKIDROW",
     {.Type = "game", .Title = "Pine Hollow Farm", .Group = "SKIDROW"}},
    {"Pine.Hollow.Farm.MULTi9-PLAZA",
     {.Type = "game", .Title = "Pine Hollow Farm", .Group = "PLAZA"}},
    {"Lantern.Depths.v2.1.GOG-DINOByTES",
     {.Type = "game", .Title = "Lantern Depths", .Version = "v2.1", .Group = "DINOByTES"}},
    {"Dragon.Harbor.NSW-VENOM",
     {.Type = "game", .Title = "Dragon Harbor", .Group = "VENOM"}},
    {"Dragon.Harbor.Update.v1.2.0.NSW-SUXXORS",
     {.Type = "game", .Title = "Dragon Harbor", .Version = "v1.2.0", .Group = "SUXXORS"}},
    {"Neon.Racer.PS4-DUPLEX",
     {.Type = "game", .Title = "Neon Racer", .Group = "DUPLEX"}},
    {"Neon.Racer.PS5-PPSA",
     {.Type = "game", .Title = "Neon Racer", .Group = "PPSA"}},
    {"Skyforge.Legends.XBOX360-COMPLEX",
     {.Type = "game", .Title = "Skyforge Legends", .Group = "COMPLEX"}},
    // the table files "PAL" as a resolution written 576p
    {"Skyforge.Legends.PAL.XBOX-TRSi",
     {.Type = "game", .Title = "Skyforge Legends", .Group = "TRSi"},
     {.Resolution = "576p"}},
    {"Pixel.Kart.USA.WiiU-LoCAL",
     {.Type = "game", .Title = "Pixel Kart", .Group = "LoCAL"}},
    {"Mystic.Isles.EUR.PSP-PLAYASiA",
     {.Type = "game", .Title = "Mystic Isles", .Group = "PLAYASiA"}},
    // type inference rule 6: MacOS is an app platform and the group is no known game group
    {"Ironfall.Tactics.MacOS-KSiMOS",
     {.Type = "game", .Title = "Ironfall Tactics", .Group = "KSiMOS"},
     {.Type = "app"}},
    {"Ironfall.Tactics.Plus.12.Trainer-FLiNG",
     {.Type = "game", .Title = "Ironfall Tactics", .Group = "FLiNG"}},

    // Books.
    {"Helena_Marsh-The_Glass_Orchard-RETAiL-EPUB-eBook-GRP",
     {.Type = "book", .Artist = "Helena Marsh", .Title = "The Glass Orchard", .Group = "GRP"}},
    {"Helena.Marsh.-.The.Glass.Orchard.2019.RETAIL.EPUB.eBook-BitBook",
     {.Type = "book", .Artist = "Helena Marsh", .Title = "The Glass Orchard", .Year = 2019,
      .Group = "BitBook"}},
    {"Learning.Rust.Systems.Programming.2nd.Edition.2022.PDF-RHF",
     {.Type = "book", .Title = "Learning Rust Systems Programming 2nd Edition", .Year = 2022,
      .Group = "RHF"}},
    {"Cooking.With.Fire.2021.EPUB-DiSTRiBUTiON",
     {.Type = "book", .Title = "Cooking With Fire", .Year = 2021, .Group = "DiSTRiBUTiON"}},
    // type inference rule 1: the book tag eBook hands over to the education tag OReilly
    {"OReilly.Data.Pipelines.Pocket.Reference.2021.RETAiL.ePub.eBook-ELOHiM",
     {.Type = "book", .Title = "Data Pipelines Pocket Reference", .Year = 2021, .Group = "ELOHiM"},
     {.Type = "education"}},
    {"Marlowe.Pike.-.Salt.and.Stone.(2017).MOBI",
     {.Type = "book", .Artist = "Marlowe Pike", .Title = "Salt and Stone", .Year = 2017}},
    {"Dragon.Harbor.Official.Strategy.Guide.2019.PDF-GRP",
     {.Type = "book", .Title = "Dragon Harbor Official Strategy Guide", .Year = 2019,
      .Group = "GRP"}},
    {"The.Quiet.Garden.by.Helena.Marsh.2018.AZW3-GRP",
     {.Type = "book", .Title = "The Quiet Garden by Helena Marsh", .Year = 2018, .Group = "GRP"}},
    {"Practical.Home.Wiring.Guide.eBook-YUML",
     {.Type = "book", .Title = "Practical Home Wiring Guide", .Group = "YUML"}},

    // Comics.
    {"Starlight.Rangers.012.2021.Digital.CBZ-Empire",
     {.Type = "comic", .Title = "Starlight Rangers 012", .Year = 2021, .Group = "Empire"}},
    {"Starlight Rangers 013 (2021) (Digital) (Zone-Empire).cbr",
     {.Type = "comic", .Title = "Starlight Rangers 013", .Year = 2021, .Group = "Empire"}},
    {"Ironclad.Annual.2020.Digital.Comic.CBR-DCP",
     {.Type = "comic", .Title = "Ironclad Annual", .Year = 2020, .Group = "DCP"}},
    {"Night.Warden.TPB.2019.Digital.CBZ-GRP",
     {.Type = "comic", .Title = "Night Warden TPB", .Year = 2019, .Group = "GRP"}},
    {"Starlight.Rangers.014.2022.COMiC.eBook-GRP",
     {.Type = "comic", .Title = "Starlight Rangers 014", .Year = 2022, .Group = "GRP"}},
    {"Harbor.Kids.002.1987.SCAN.CBR-GRP",
     {.Type = "comic", .Title = "Harbor Kids 002", .Year = 1987, .Group = "GRP"}},
    // version lexer: "v03" takes the ".2019" after it as part of the version
    {"Night.Warden.v03.2019.Digital.CBR-GRP",
     {.Type = "comic", .Title = "Night Warden", .Year = 2019, .Group = "GRP"},
     {.Year = 0, .Version = "v03.2019"}},

    // Magazines.
    // type inference rule 1: PDF is a book tag, nothing marks a magazine; the month stays title
    {"Garden.Quarterly.March.2023.PDF",
     {.Type = "magazine", .Title = "Garden Quarterly", .Year = 2023},
     {.Type = "book", .Title = "Garden Quarterly March"}},
    // type inference rule 1: PDF is a book tag and nothing marks a magazine
    {"Garden.Quarterly.Issue.42.2023.PDF-GRP",
     {.Type = "magazine", .Title = "Garden Quarterly Issue 42", .Year = 2023, .Group = "GRP"},
     {.Type = "book"}},
    // titles: UK is a region tag, which ends the title
    {"Tech.Review.UK.April.2023.HYBRiD.MAGAZiNE.eBook-PDFMAGS",
     {.Type = "magazine", .Title = "Tech Review UK", .Year = 2023, .Group = "PDFMAGS"},
     {.Title = "Tech Review"}},
    {"Tech.Review.No.142.2023.MAGAZiNE.eBook-GRP",
     {.Type = "magazine", .Title = "Tech Review No 142", .Year = 2023, .Group = "GRP"}},
    // type inference rule 1: PDF is a book tag; book titles join every text word
    {"Railway.Modeller.June.2022.True.PDF-XRT",
     {.Type = "magazine", .Title = "Railway Modeller", .Year = 2022, .Group = "XRT"},
     {.Type = "book", .Title = "Railway Modeller June True"}},
    // PDF is a book tag; with a full date the book is an issue
    {"Motor.Weekly.14.June.2023.PDF",
     {.Type = "magazine", .Title = "Motor Weekly", .Year = 2023}},
    {"Digital.Photographer.Issue.268.2023.MAGAZiNE-GRP",
     {.Type = "magazine", .Title = "Digital Photographer Issue 268", .Year = 2023, .Group = "GRP"}},

    // Audiobooks.
    {"Helena_Marsh-The_Glass_Orchard-AUDIOBOOK-WEB-2021-GRP",
     {.Type = "audiobook", .Artist = "Helena Marsh", .Title = "The Glass Orchard", .Year = 2021,
      .Group = "GRP"}},
    // book titles: without a spaced separator the name is cut at its last hyphen
    {"Helena_Marsh-The_Glass_Orchard-Unabridged-AUDIOBOOK-WEB-EN-2021-GRP",
     {.Type = "audiobook", .Artist = "Helena Marsh", .Title = "The Glass Orchard", .Year = 2021,
      .Group = "GRP"},
     {.Artist = "Helena Marsh-The Glass Orchard", .Title = "Unabridged"}},
    {"Helena_Marsh-Salt_Roads-AUDiOBOOK-MP3-2020-GRP",
     {.Type = "audiobook", .Artist = "Helena Marsh", .Title = "Salt Roads", .Year = 2020,
      .Group = "GRP"}},
    // book titles: every text word joins the title, bracketed ones too
    {"Marlowe.Pike.-.The.Tin.Crown.(Unabridged).MP3.AUDiOBOOK",
     {.Type = "audiobook", .Artist = "Marlowe Pike", .Title = "The Tin Crown"},
     {.Title = "The Tin Crown Unabridged"}},
    // book titles: every text word joins the title, bracketed ones too
    {"Marlowe_Pike-The_Tin_Crown_(Read_by_Tom_Reed)-AUDIOBOOK-WEB-2022-GRP",
     {.Type = "audiobook", .Artist = "Marlowe Pike", .Title = "The Tin Crown", .Year = 2022,
      .Group = "GRP"},
     {.Title = "The Tin Crown Read by Tom Reed"}},
    // type inference rule 2: two hyphen-enclosed markers (DE, 2019) make music
    {"Helena_Marsh-Der_Glasgarten-Hoerbuch-DE-2019-GRP",
     {.Type = "audiobook", .Artist = "Helena Marsh", .Title = "Der Glasgarten", .Year = 2019,
      .Group = "GRP"},
     {.Type = "music", .Artist = "Helena Marsh-Der Glasgarten", .Title = "Hoerbuch"}},

    // Training courses.
    // "Complete" is the marker COMPLETE; the title starts at the first text word
    {"Udemy.Complete.Python.Bootcamp.2023-GRP",
     {.Type = "education", .Title = "Complete Python Bootcamp", .Year = 2023, .Group = "GRP"},
     {.Title = "Python Bootcamp"}},
    {"Udemy.Mastering.Docker.And.Kubernetes.TUTORiAL-SKiLLUP",
     {.Type = "education", .Title = "Mastering Docker And Kubernetes", .Group = "SKiLLUP"}},
    // type inference rule 1: "Advanced" is the music marker ADVANCE, the rightmost typed tag
    {"Lynda.Advanced.Excel.Formulas-ELOHiM",
     {.Type = "education", .Title = "Advanced Excel Formulas", .Group = "ELOHiM"},
     {.Type = "music", .Title = "Lynda"}},
    // "Web" is the source tag WEB, which ends the title
    {"Pluralsight.Building.Web.APIs.with.ASP.NET.Core-iLLiTERATE",
     {.Type = "education", .Title = "Building Web APIs with ASP NET Core", .Group = "iLLiTERATE"},
     {.Title = "Building"}},
    {"LinkedIn.Learning.Python.Essential.Training-XQZT",
     {.Type = "education", .Title = "Python Essential Training", .Group = "XQZT"}},
    {"Skillshare.Watercolor.Landscapes.for.Beginners-BOOKWARE",
     {.Type = "education", .Title = "Watercolor Landscapes for Beginners", .Group = "BOOKWARE"}},
    {"CBT.Nuggets.CompTIA.Network.Plus-JGTiSO",
     {.Type = "education", .Title = "CompTIA Network Plus", .Group = "JGTiSO"}},
    {"Sonic.Academy.Mixing.Masterclass.TUTORiAL-SONiTUS",
     {.Type = "education", .Title = "Mixing Masterclass", .Group = "SONiTUS"}},
    {"Craft.Beer.Basics.TUTORiAL-DECiBEL",
     {.Type = "education", .Title = "Craft Beer Basics", .Group = "DECiBEL"}},
    {"Packt.Hands-On.Machine.Learning.with.Python-GRP",
     {.Type = "education", .Title = "Hands-On Machine Learning with Python", .Group = "GRP"}},

    // Folders inside releases, which name no release.
    {"Sample", {.Type = "", .Title = "Sample"}},
    {"Proof", {.Type = "", .Title = "Proof"}},
    {"Subs", {.Type = "", .Title = "Subs"}},
    {"misc", {.Type = "", .Title = "misc"}},
};
// clang-format on

const char* OrNone(const char* rules, const char* reader) {
  // Tests the pointer, not the text, so an empty string in the rules column wins over the reader's
  // value. Testing for emptiness instead would lose the one artist that is set to "".
  if (rules != nullptr) return rules;
  // A null from both columns becomes "", so the result is never null. The callers rely on that:
  // they turn it into a string_view or compare it with a std::string, and neither may be given a
  // null pointer.
  return reader != nullptr ? reader : "";
}

// The overload for the numeric fields. The type of the arguments selects it: OrNone(-1, reader)
// lands here, OrNone(nullptr, reader) in the one for text. It returns 64 bits to fit the
// parameters of Describe().
std::int64_t OrNone(int rules, int reader) {
  // Zero counts as set, since only negative numbers mean unset. With rules 0 and reader 2019 the
  // result is 0; with rules -1 and reader 2019 it is 2019.
  if (rules >= 0) return rules;
  // Unset in both columns ends up as 0, the number the parsed release has to hold when its name
  // gives none. For "Sample" year, season and episode all take this path.
  return reader >= 0 ? reader : 0;
}

// The compared fields on one line, written the way the table writes them, so that a
// failure shows the whole difference at once.
std::string Describe(std::string_view type, std::string_view artist, std::string_view title,
                     std::int64_t year, std::int64_t season, std::int64_t episode,
                     std::string_view resolution, std::string_view version,
                     std::string_view group) {
  // Both sides of the comparison are written by this one call, so spacing and order cannot differ
  // between them. All nine fields are printed even when empty or 0, which is how an unexpected
  // value shows up: a year found in "Sample" turns ".Year = 0" into another number and the row
  // fails. Quotes inside a value are not escaped; the line is only compared and read, not parsed
  // again.
  return fmt::format(
      ".Type = \"{}\", .Artist = \"{}\", .Title = \"{}\", .Year = {}, .Season = {}, "
      ".Episode = {}, .Resolution = \"{}\", .Version = \"{}\", .Group = \"{}\"",
      type, artist, title, year, season, episode, resolution, version, group);
}

// The fields a row expects: the reader's, with the rules column's values over them.
std::string Expected(const Row& row) {
  // Only references are taken; the row is left as it is, and the two columns are merged field by
  // field in the call below.
  const Fields& a = row.Reader;
  const Fields& b = row.Rules;
  // The rules column goes first in each pair, because OrNone() prefers its first argument. For the
  // Garden.Quarterly.March row this gives type "book" and title "Garden Quarterly March" from the
  // rules, but year 2023 from the reader. Swapping a pair would make the parser answer to the
  // reader where the row records a difference.
  return Describe(OrNone(b.Type, a.Type), OrNone(b.Artist, a.Artist), OrNone(b.Title, a.Title),
                  OrNone(b.Year, a.Year), OrNone(b.Season, a.Season), OrNone(b.Episode, a.Episode),
                  OrNone(b.Resolution, a.Resolution), OrNone(b.Version, a.Version),
                  OrNone(b.Group, a.Group));
}

// Every row is checked: against what the rules give where the row says so, otherwise
// against the reader's expectation.
void ExpectRow(const Row& row) {
  // Kept in a local because the next call passes views into its strings. Describe() copies what it
  // needs into the returned text, so nothing refers to the release afterwards.
  const Release r = ParseString(row.Name);
  // The arguments have to stand in the same order as in Expected(). Year, series and episode share
  // one parameter type, and so do the text fields, so the compiler would not notice two of them
  // changing places. The release calls the season Series.
  const std::string got = Describe(String(r.Type), r.Artist, r.Title, r.Year, r.Series, r.Episode,
                                   r.Resolution, r.Version, r.Group);
  // An EXPECT, not an ASSERT, so a row that differs does not keep the following rows of its
  // category from being checked. As the texts are compared whole, one failure shows all differing
  // fields of the row together.
  EXPECT_EQ(got, Expected(row)) << row.Name;
}

// One test per category a reader files the names under, "none" for folders that are no
// release.
class Names : public ::testing::TestWithParam<std::string> {};

// Runs once for each category listed below. Each run walks the whole table and checks only the
// rows whose reader type is its own, so a row is parsed in one run and a failure is reported under
// the category it belongs to.
TEST_P(Names, ReadAsTheTableSays) {
  // The parameter also serves as the last part of the test's name, which must not be empty, so the
  // rows with type "" are run under "none". Here that word is turned back into the empty string
  // the table uses.
  const std::string want = GetParam() == "none" ? "" : GetParam();
  // Counts the rows picked, so that a category whose name matches nothing in the table cannot pass
  // by checking nothing.
  int rows = 0;
  for (const Row& row : kRows) {
    // Selects by the reader's type even where the rules give another: the OReilly row runs under
    // "book" though the parser is expected to say "education". OrNone() turns an unset type into
    // "", which keeps the comparison off a null pointer. As want is a std::string, the text is
    // compared and not the address.
    if (want != OrNone(nullptr, row.Reader.Type)) continue;
    // Counted before the check, so rows that fail it still count and do not cause a second failure
    // below.
    ++rows;
    ExpectRow(row);
  }
  // A lower bound, so adding rows needs no change here. "none" has exactly four, Sample, Proof,
  // Subs and misc, so removing one of them fails this line.
  EXPECT_GE(rows, 4);
}

// Lists the same twelve categories as the set in RowsAreWellFormed, with "none" for its empty
// string. A new category has to go into both: if it is missing here, its rows are well formed but
// no run picks them up. The lambda uses the parameter itself as the name suffix, as in
// Categories/Names.ReadAsTheTableSays/movie, so the values have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Categories, Names,
                         ::testing::Values("app", "audiobook", "book", "comic", "education",
                                           "episode", "game", "magazine", "movie", "music",
                                           "series", "none"),
                         [](const auto& testInfo) { return testInfo.param; });

// The fields of a row's rules column that only repeat the reader's value.
std::vector<std::string> Repeated(const Row& row) {
  // Collects field names in the order of the calls below and stays empty for a row without
  // repeats, including one whose rules column is left out.
  std::vector<std::string> out;
  const Fields& a = row.Reader;
  const Fields& b = row.Rules;
  // The two lambdas append to the local vector through a reference and are used only inside this
  // function. This one handles the text fields, the other one the numbers.
  auto text = [&](const char* field, const char* rules, const char* reader) {
    // Unset rules are skipped, as they claim nothing. The string_view makes this a comparison of
    // text; two plain pointers would be compared by address. The reader's value goes through
    // OrNone() so that unset and "" are the same: an artist of "" in the rules, where the reader
    // has none either, is reported as a repeat.
    if (rules != nullptr && std::string_view(rules) == OrNone(nullptr, reader)) {
      out.emplace_back(field);
    }
  };
  // The same check for numbers, with -1 in place of the null pointer. It takes plain int, the type
  // of the table's fields.
  auto number = [&](const char* field, int rules, int reader) {
    // OrNone(-1, reader) gives the reader's value, or 0 if unset. Rules 0 against reader 2019 is a
    // real difference and passes; rules 0 against an unset reader says nothing new and is
    // reported.
    if (rules >= 0 && rules == OrNone(-1, reader)) out.emplace_back(field);
  };
  // One call for each member of Fields, rules before reader. A field added to the struct needs a
  // line here as well, or a repeated value in it goes unnoticed; it also needs a place in
  // Describe(), Expected() and ExpectRow() to be compared at all.
  text("type", b.Type, a.Type);
  text("artist", b.Artist, a.Artist);
  text("title", b.Title, a.Title);
  // The numeric fields go through the other lambda, since their unset value is -1 and not a null
  // pointer.
  number("year", b.Year, a.Year);
  number("season", b.Season, a.Season);
  number("episode", b.Episode, a.Episode);
  text("resolution", b.Resolution, a.Resolution);
  text("version", b.Version, a.Version);
  text("group", b.Group, a.Group);
  return out;
}

// A rules column says what differs from the reader, and only that.
TEST(NamesTable, RowsAreWellFormed) {
  // The types a row may use. The empty string belongs here for the folder rows. A misspelled
  // reader type, say "movies", would match no run of the Names test and its row would silently go
  // unchecked; this set is what catches it.
  const std::set<std::string> known{"",        "app",  "audiobook", "book",  "comic", "education",
                                    "episode", "game", "magazine",  "movie", "music", "series"};
  // Views are enough, because the names are string literals that live as long as the program. The
  // set orders them by content, so two equal names are found even if they are separate literals.
  std::set<std::string_view> seen;
  for (const Row& row : kRows) {
    // Adds the row's name to the failures reported in this pass of the loop. The checks below
    // compare only types, lists and flags, so without it their messages would not tell which row
    // is meant.
    SCOPED_TRACE(row.Name);
    // An ASSERT, because the next line builds a std::string from this pointer, which is undefined
    // for null. It leaves the whole test, so the rows after such a one are not looked at until its
    // type is set.
    ASSERT_NE(row.Reader.Type, nullptr);
    EXPECT_TRUE(known.contains(row.Reader.Type));
    // Unlike the reader's type, this one may be null: most rows leave it out, and then there is
    // nothing to look up. The guard also keeps the null pointer out of the set's lookup.
    if (row.Rules.Type != nullptr) {
      EXPECT_TRUE(known.contains(row.Rules.Type));
    }
    // Compared with an empty list instead of testing empty(), so that a failure prints the names
    // of the repeated fields, for example "title" and "year", and shows what to take out of the
    // rules column.
    EXPECT_EQ(Repeated(row), std::vector<std::string>{});
    // insert() returns a pair whose second part is false if the name was already there. That marks
    // the second of two equal rows, whatever their columns say, so one name cannot carry two
    // expectations.
    EXPECT_TRUE(seen.insert(row.Name).second) << "listed twice";
  }
}

}  // namespace
}  // namespace tagsift
