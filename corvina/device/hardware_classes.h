// The hardware classes that the computer's tree shows, in the order they are
// scanned.
#pragma once

#include <array>

namespace corvina {

// The 56 WMI class names that scanComputerHardware queries, in this order, and the disk caption
// that ends that scan. Each class name loses its "Win32_" prefix to become a tree node. With 56
// classes, each class moves the detecting bar by lround(100/56), which is 2. Win32_DiskDrive comes
// fifth, before Win32_PNPEntity, so an iPod disk caption is met among the disk drives first, and
// the later classes are skipped. The caption must match a WMI caption exactly, because the scan
// compares it with ==.
inline constexpr std::array<const char*, 56> kHardwareClasses = {
    "Win32_Processor", "Win32_Keyboard", "Win32_PointingDevice", "Win32_CDROMDrive", "Win32_DiskDrive",
    "Win32_FloppyDrive", "Win32_TapeDrive", "Win32_1394Controller", "Win32_BaseBoard",
    "Win32_MotherboardDevice", "Win32_BIOS", "Win32_Bus", "Win32_CacheMemory", "Win32_FloppyController",
    "Win32_IDEController", "Win32_InfraredDevice", "Win32_IRQResource", "Win32_MemoryArray",
    "Win32_MemoryDevice", "Win32_OnBoardDevice", "Win32_ParallelPort", "Win32_PCMCIAController",
    "Win32_PhysicalMemory", "Win32_PhysicalMemoryArray", "Win32_PNPEntity", "Win32_PortConnector",
    "Win32_PortResource", "Win32_SCSIController", "Win32_SerialPort", "Win32_SerialPortConfiguration",
    "Win32_SMBIOSMemory", "Win32_SoundDevice", "Win32_SystemEnclosure", "Win32_SystemMemoryResource",
    "Win32_SystemSlot", "Win32_USBController", "Win32_USBHub", "Win32_NetworkAdapter",
    "Win32_AssociatedBattery", "Win32_Battery", "Win32_CurrentProbe", "Win32_PortableBattery",
    "Win32_UninterruptiblePowerSupply", "Win32_VoltageProbe", "Win32_Printer", "Win32_POTSModem",
    "Win32_POTSModemToSerialPort", "Win32_DesktopMonitor", "Win32_DisplayConfiguration",
    "Win32_DisplayControllerConfiguration", "Win32_VideoConfiguration", "Win32_VideoController", "Win32_Fan",
    "Win32_HeatPipe", "Win32_Refrigeration", "Win32_TemperatureProbe"};

// The caption of the iPod's disk among the disk drives.
inline constexpr const char* kIpodDiskCaption = "Apple iPod USB Device";

}  // namespace corvina
