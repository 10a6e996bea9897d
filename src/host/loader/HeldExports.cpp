// The exports that may run a loop of the module's (DBSyncXE, SetEmpresa,
// Ex_F_IntegracaoNeoGridReridedi, LibExit) hold a reference to this library
// for the whole call: a FreeLibrary of the host's from a timer inside the
// call (an auto-logout while the console is open) then cannot unmap the code
// the call returns into. The reference is let go by a tail jump into
// FreeLibrary, whose return goes straight to the host's caller: when it was
// the last one, the library leaves only once nothing of it is on the stack.
//
// Each stub calls the export's body (neogrid_held_<name>, which takes the
// reference first) with the host's arguments, then jumps to
// FreeLibrary(g_loaderSelf). On 32-bit Windows the exports are stdcall: the
// stub copies the N bytes of arguments for the body (which pops them), then
// lays out FreeLibrary's frame so that its own pop of the return address and
// its argument leaves the stack as a stdcall callee of N bytes must.

#if defined(__i386__)

// NAME, N: the export's name and its arguments' bytes; COPY: N/4 pushes of
// the argument N bytes up; FRAME: from the return address popped (esp at the
// first argument) to FreeLibrary's frame, N - 4 bytes above the entry's esp.
#define NEOGRID_HELD_EXPORT(NAME, N, COPY, FRAME)                                                                    \
    asm(".text\n"                                                                                                \
        ".globl _" #NAME "@" #N "\n"                                                                             \
        ".def _" #NAME "@" #N "; .scl 2; .type 32; .endef\n"                                                     \
        "_" #NAME "@" #N ":\n" COPY "call _neogrid_held_" #NAME "@" #N "\n"                                      \
        "popl %eax\n" FRAME "movl %eax, (%esp)\n"                                                                \
        "movl _g_loaderSelf, %ecx\n"                                                                             \
        "movl %ecx, 4(%esp)\n"                                                                                   \
        "jmp *__imp__FreeLibrary@4\n"                                                                            \
        ".section .drectve\n"                                                                                    \
        ".ascii \" -export:\\\"" #NAME "@" #N "\\\"\"\n"                                                          \
        ".text\n");

NEOGRID_HELD_EXPORT(DBSyncXE, 12, "pushl 12(%esp)\npushl 12(%esp)\npushl 12(%esp)\n", "addl $4, %esp\n")
NEOGRID_HELD_EXPORT(SetEmpresa, 8, "pushl 8(%esp)\npushl 8(%esp)\n", "")
NEOGRID_HELD_EXPORT(Ex_F_IntegracaoNeoGridReridedi, 8, "pushl 8(%esp)\npushl 8(%esp)\n", "")
NEOGRID_HELD_EXPORT(LibExit, 0, "", "subl $8, %esp\n")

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
