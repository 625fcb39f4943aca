/*
 * Tests the text lookup through both entry points. GetLangText is checked with the current
 * language set in the shared app() state. LoadResString is checked with explicit resource numbers
 * for every row of both languages, plus the numbers and texts that must give empty. The fixture
 * restores English after each test because app() lives for the whole run and other tests read it.
 */
#include "program/language.h"

#include <gtest/gtest.h>

#include "program/app_state.h"

using namespace corvina;

namespace {

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { app().currentLanguage = "English"; }
};

TEST_F(LanguageTest, LooksUpByCurrentLanguage) {
  app().currentLanguage = "English";
  EXPECT_EQ(GetLangText("405"), "Status");
  EXPECT_EQ(GetLangText("406"), "idle");
  EXPECT_EQ(GetLangText("402"), "Select A Loader To Install");
  app().currentLanguage = "Español";
  EXPECT_EQ(GetLangText("405"), "Posición");
  // The Spanish texts of 432 and 435 keep their trailing blank, so the comparison includes it.
  EXPECT_EQ(GetLangText("432"), "Instalar... ");
  EXPECT_EQ(GetLangText("435"), "La carga... ");
  EXPECT_EQ(GetLangText("401"), "Loader.cfg");
  app().currentLanguage = "Deutsch";
  // A language with no prefix gives empty even for a number that exists.
  EXPECT_EQ(GetLangText("405"), "");
}

TEST_F(LanguageTest, EveryTextOfBothLanguagesIsExactlyTheProgramsText) {
  struct Row {
    int number;
    const char* english;
    const char* spanish;
  } rows[] = {
      {400, "Install", "Instale"},
      {401, "Loader.cfg", "Loader.cfg"},
      {402, "Select A Loader To Install", "Escoja una Cargadora para Instalar"},
      {403, "Install Loader", "Instale la Cargadora"},
      {404, "Make Apple OS Image", "Haga la Imagen de Manzana sistema operativo"},
      {405, "Status", "Posición"},
      {406, "idle", "holgazán"},
      {407, "Install Modules", "Instale Módulos"},
      {408, "Load iPod", "Carga iPod"},
      {409, "Copy Selected", "La copia Escogió"},
      {410, "Copy All", "Copie Todo"},
      {411, "Cancel", "Cancele"},
      {412, "Organise Into Folders", "Organice En Carpetas"},
      {413, "Backup Songs", "Canciones de respaldo"},
      {414, "Fix/Make Sysinfo", "Fijar/Hace Sysinfo"},
      {415, "Source File", "Archivo de fuente"},
      {416, "Destination Folder", "Carpeta de destino"},
      {417, "Convert", "Converso"},
      {418, "Convert To MPEG4", "Convierta a MPEG4"},
      {419, "Special Options", "Opciones especiales"},
      {420, "Show Voltage Meter", "Muestre el Voltaje Metro"},
      {421, "Short Deep Sleep", "Sueño Profundo corto"},
      {422, "Disk Always Spins", "El disco Siempre Gira"},
      {423, "No Deep Sleep", "Ningún Sueño Profundo"},
      {424, "Show CPU Meter", "Muestre CPU Metro"},
      {425, "Check For Updates", "El cheque Para Actualiza"},
      {426, "Load/Make File", "La carga/Hace Archivo"},
      {427, "Edit Color", "Redacte el Color"},
      {428, "Remove", "Quite"},
      {429, "Edit", "Redacte"},
      {430, "Save", "Salve"},
      {431, "Add", "Agregue"},
      {432, "Installing...", "Instalar... "},
      {433, "Make Backup of Your iPod", "Haga el Respaldo de Su iPod"},
      {434, "Write .bin to iPod", "Escriba .bin al iPod"},
      {435, "Loading...", "La carga... "}};
  // 1000 + n is the English number and 2000 + n the Spanish one, the same split that LoadResString
  // undoes.
  for (const Row& row : rows) {
    EXPECT_EQ(LoadResString(1000 + row.number), row.english) << row.number;
    EXPECT_EQ(LoadResString(2000 + row.number), row.spanish) << row.number;
  }
}

TEST_F(LanguageTest, EveryNumberHasBothTextsAndNothingElseDoes) {
  // All 36 numbers from 400 to 435 must have both texts, so a row dropped from the table fails
  // here.
  for (int n = 400; n <= 435; ++n) {
    EXPECT_FALSE(LoadResString(1000 + n).empty()) << n;
    EXPECT_FALSE(LoadResString(2000 + n).empty()) << n;
  }
  // Numbers just outside the range, an empty text and a non-digit character all give empty without
  // throwing.
  EXPECT_EQ(GetLangText("399"), "");
  EXPECT_EQ(GetLangText("436"), "");
  EXPECT_EQ(GetLangText(""), "");
  EXPECT_EQ(GetLangText("4x5"), "");
}

}  // namespace
