// The exports that may run a loop of the module's (DBSyncXE, SetEmpresa,
// Ex_F_IntegracaoNeoGridReridedi, LibExit) hold a reference to this library
// for the whole call: a FreeLibrary of the host's from a timer inside the
// call (an auto-logout while the console is open) then cannot unmap the code
// the call returns into. The reference is let go by a tail jump into
// FreeLibrary, whose return goes straight to the host's caller: when it was
// the last one, the library leaves only once nothing of it is on the stack.
//
// Each stub calls the export's body (neogrid_held_<name>, stdcall, which takes
// the reference first) with the host's arguments, then jumps to
// FreeLibrary(g_loaderSelf), having laid out FreeLibrary's frame so that its
// own pop of the return address and its argument leaves the stack as the
// host's convention expects of the export.

#if defined(__i386__)

// NAME, N: the export's name and the bytes of arguments the host pushes;
// BODY: the body's decorated name; ARGS: what hands the host's arguments to
// the body (which pops them); FRAME: from the return address popped (esp at
// the entry's esp + 4) to FreeLibrary's frame, K - 4 bytes above the entry's
// esp, K being the bytes the export itself must pop.
#define NEOGRID_HELD_EXPORT(NAME, N, BODY, ARGS, FRAME)                                                              \
    asm(".text\n"                                                                                                \
        ".globl _" #NAME "@" #N "\n"                                                                             \
        ".def _" #NAME "@" #N "; .scl 2; .type 32; .endef\n"                                                     \
        "_" #NAME "@" #N ":\n" ARGS "call _neogrid_held_" BODY "\n"                                              \
        "popl %eax\n" FRAME "movl %eax, (%esp)\n"                                                                \
        "movl _g_loaderSelf, %ecx\n"                                                                             \
        "movl %ecx, 4(%esp)\n"                                                                                   \
        "jmp *__imp__FreeLibrary@4\n"                                                                            \
        ".section .drectve\n"                                                                                    \
        ".ascii \" -export:\\\"" #NAME "@" #N "\\\"\"\n"                                                          \
        ".text\n");

#define NEOGRID_POPS_12 "addl $4, %esp\n"
#define NEOGRID_POPS_8 ""
#define NEOGRID_POPS_0 "subl $8, %esp\n"

#if defined(NEOGRID_HOST_CALLS_REGISTER)
// Delphi's register convention (imports declared without stdcall), which is
// GCC's regparm(3) with the callee popping: up to three ordinal arguments in
// EAX, EDX and ECX, a Double on the stack. The stub pushes the registers for
// the body; a Pascal Boolean is the low byte of EDX alone.
NEOGRID_HELD_EXPORT(DBSyncXE, 0, "DBSyncXE@12", "pushl %ecx\npushl %edx\npushl %eax\n", NEOGRID_POPS_0)
NEOGRID_HELD_EXPORT(SetEmpresa, 8, "SetEmpresa@8", "pushl 8(%esp)\npushl 8(%esp)\n", NEOGRID_POPS_8)
NEOGRID_HELD_EXPORT(Ex_F_IntegracaoNeoGridReridedi, 0, "Ex_F_IntegracaoNeoGridReridedi@8",
                    "movzbl %dl, %edx\npushl %edx\npushl %eax\n", NEOGRID_POPS_0)
#elif defined(NEOGRID_HOST_CALLS_CDECL)
// cdecl: the host pops its arguments; the stub copies them for the body.
NEOGRID_HELD_EXPORT(DBSyncXE, 12, "DBSyncXE@12", "pushl 12(%esp)\npushl 12(%esp)\npushl 12(%esp)\n", NEOGRID_POPS_0)
NEOGRID_HELD_EXPORT(SetEmpresa, 8, "SetEmpresa@8", "pushl 8(%esp)\npushl 8(%esp)\n", NEOGRID_POPS_0)
NEOGRID_HELD_EXPORT(Ex_F_IntegracaoNeoGridReridedi, 8, "Ex_F_IntegracaoNeoGridReridedi@8", "pushl 8(%esp)\npushl 8(%esp)\n",
                    NEOGRID_POPS_0)
#else
// stdcall, as Windows DLLs are declared: the export pops its arguments.
NEOGRID_HELD_EXPORT(DBSyncXE, 12, "DBSyncXE@12", "pushl 12(%esp)\npushl 12(%esp)\npushl 12(%esp)\n", NEOGRID_POPS_12)
NEOGRID_HELD_EXPORT(SetEmpresa, 8, "SetEmpresa@8", "pushl 8(%esp)\npushl 8(%esp)\n", NEOGRID_POPS_8)
NEOGRID_HELD_EXPORT(Ex_F_IntegracaoNeoGridReridedi, 8, "Ex_F_IntegracaoNeoGridReridedi@8", "pushl 8(%esp)\npushl 8(%esp)\n",
                    NEOGRID_POPS_8)
#endif
NEOGRID_HELD_EXPORT(LibExit, 0, "LibExit@0", "", NEOGRID_POPS_0)

#elif defined(__x86_64__)

// One convention: the arguments stay in their registers for the body; the
// stub only keeps the stack aligned and describes its frame for unwinding.
#define NEOGRID_HELD_EXPORT(NAME)                                                                                    \
    asm(".text\n"                                                                                                \
        ".globl " #NAME "\n"                                                                                     \
        ".def " #NAME "; .scl 2; .type 32; .endef\n"                                                             \
        ".seh_proc " #NAME "\n" #NAME ":\n"                                                                      \
        "subq $40, %rsp\n"                                                                                       \
        ".seh_stackalloc 40\n"                                                                                   \
        ".seh_endprologue\n"                                                                                     \
        "call neogrid_held_" #NAME "\n"                                                                          \
        "addq $40, %rsp\n"                                                                                       \
        "movq g_loaderSelf(%rip), %rcx\n"                                                                        \
        "jmp *__imp_FreeLibrary(%rip)\n"                                                                         \
        ".seh_endproc\n"                                                                                         \
        ".section .drectve\n"                                                                                    \
        ".ascii \" -export:\\\"" #NAME "\\\"\"\n"                                                                 \
        ".text\n");

NEOGRID_HELD_EXPORT(DBSyncXE)
NEOGRID_HELD_EXPORT(SetEmpresa)
NEOGRID_HELD_EXPORT(Ex_F_IntegracaoNeoGridReridedi)
NEOGRID_HELD_EXPORT(LibExit)

#else
#error "the loader's exports are written for x86 and x86_64 Windows"
#endif
