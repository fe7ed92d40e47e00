# Entry point of every DOS program. The MZ header starts it with CS and SS
# on the PSP, so code, data, heap and stack share the one 64 KiB segment
# whose offset 0x100 is the image's origin (the tiny model).
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	cli
	movw %cs, %ax
	movw %ax, %ds
	movw %ax, %es
	movw %ax, %ss
	# 32-bit code compiled for real mode addresses the stack through all of
	# ESP: its high half must be zero.
	movl $__stack_top, %esp
	sti
	cld
	# The uninitialised data starts zeroed.
	movw $__bss_start, %di
	movw $__bss_end, %cx
	subw %di, %cx
	xorb %al, %al
	rep stosb
	# Functions compiled with -m16 return with retl: call them with calll.
	calll dos_start
	# dos_start ends the process itself.
	hlt
